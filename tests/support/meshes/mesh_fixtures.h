#pragma once

// Small meshes for tests, with or without a model:
//
//     MeshRun run;                                  MeshRun run(box(3, 2, 2).model());
//     const auto nodes = run.build(blockOfTets(3, 2, 2));

#include "interfaces/host_model.h"
#include "mesher/entities/mbe3.h"

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace tessara::mesher {

inline void PrintTo(Status status, std::ostream* out) {
    *out << (status == Status::Ok ? "Ok" : "Failed");
}

} // namespace tessara::mesher

namespace tessara::testing {

/// Points, and positively oriented tetrahedra by the indices of their corners.
struct TetTable {
    std::vector<mesher::Point3> points;
    std::vector<std::array<int, 4>> tets;
};

/// Unit cubes from the origin, six tetrahedra each; only those cubes that `keep` accepts, if given. Point (i, j, k) has
/// the index i + (nx + 1) (j + (ny + 1) k).
TetTable blockOfTets(int nx, int ny, int nz, const std::function<bool(int i, int j, int k)>& keep = {});
/// A 3 x 3 x 1 block without its middle cube.
TetTable ringOfTets();
/// `count` tetrahedra around the edge from point 0, (0, 0, -halfHeight), to point 1, (0, 0, halfHeight). The other
/// points lie on the unit circle, anticlockwise.
TetTable tetsAroundEdge(int count, double halfHeight = 1.0);
/// Eight tetrahedra around point 0, the origin, whose other corners lie on the axes at `radius`.
TetTable octahedronOfTets(double radius);

/// A meshing run for the length of a test: it starts and ends with no entities, and with all parameters, options and
/// modes at their defaults.
class MeshRun {
public:
    /// Without a model, `build` puts the boundary on `kFace` and the rest in `kVolume`; neither has an attribute.
    static constexpr Topoid kFace = makeTopoid(kFaceDimension, 1);
    static constexpr Topoid kVolume = makeTopoid(kVolumeDimension, 1);

    MeshRun();
    /// Sets up the attributes of a `host::SolidModel`.
    template <class Model>
    explicit MeshRun(std::shared_ptr<Model> model) : MeshRun() {
        attach(model,
               [model](int dimension, const mesher::Point3& p) { return model->nearest(dimension, p.copyOut()); });
    }
    MeshRun(const MeshRun&) = delete;
    MeshRun& operator=(const MeshRun&) = delete;
    ~MeshRun();

    Topoid volume() const { return volume_; }
    /// The model's entity of that dimension nearest to the point.
    Topoid nearest(int dimension, const mesher::Point3& point) const { return locate_(dimension, point); }

    /// A node without edges, in the volume or classified on `topoid`.
    mesher::MBE0& node(const mesher::Point3& position) const { return node(position, volume_); }
    static mesher::MBE0& node(const mesher::Point3& position, Topoid topoid);

    /// A node on each vertex of the model, and one straight edge on each of its edges, none of which may be closed.
    void buildWireFrame() const;
    /// The boundary of the tetrahedra as a surface mesher leaves it: triangles that face outward and may grow on side
    /// 1, they and their edges flagged as on the model. With a model, on which the boundary points must lie, all is
    /// classified, curved as the geometry is, and entered in the attributes. Gives the nodes by the index of their
    /// point, null for a point that is not used.
    std::vector<mesher::MBE0*> buildSurface(const TetTable& table) const;
    /// The same, filled with the tetrahedra. Throws when one cannot be built.
    std::vector<mesher::MBE0*> build(const TetTable& table, const mesher::LinkSets& tetLinks = {}) const;

private:
    using Locator = std::function<Topoid(int dimension, const mesher::Point3& point)>;

    void attach(std::shared_ptr<const QelModelRoot> root, Locator locate);

    std::shared_ptr<const QelModelRoot> root_;
    Locator locate_ = [](int, const mesher::Point3&) { return kFace; };
    Topoid volume_ = kVolume;
};

} // namespace tessara::testing
