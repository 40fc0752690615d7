#pragma once

#include "interfaces/host_model.h"
#include "interfaces/id_list.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

class TopoDS_Shape;

namespace tessara::host {

/// What a user needs to recognise a face, an edge or a vertex.
struct EntityDescription {
    std::string_view kind; ///< "plane", "cylinder", "line", "circle", "arc", "point" and so on.
    double size = 0;       ///< A face's area or an edge's length.
    Xyz point{};           ///< On the entity, and clear of its boundary.
};

/// One solid, in millimetres, as the cells that the engine meshes. Every face normal points out of the material.
///
/// It differs from the solid in the file only where the mesher needs it to: analytic faces have no seams, a hole in
/// pieces is one face, and whole spheres and tori are cut in two.
class SolidModel final : public QelModelRoot {
public:
    static constexpr Topoid kRegionId = makeTopoid(kVolumeDimension, 1);

    /// From a solid of the CAD kernel. Throws ModelError when that is open or damaged.
    explicit SolidModel(const TopoDS_Shape& solid);
    ~SolidModel() override;

    const QelEntity* getRegion() const override { return getEntity(kRegionId); }
    const QelEntity* getEntity(Topoid id) const override;
    void getAttachedIds(Topoid id, TSIdList& ids) const override;

    /// The entities of a dimension are numbered from 1 to this count.
    std::uint32_t count(int dimension) const;
    double volume() const;
    /// Within about 0.1 %, and known from the start.
    double roughVolume() const;
    /// The area of a face; `quickly`, within about 0.1 %.
    double area(Topoid face, bool quickly = false) const;
    /// The faces of each cavity sealed inside the solid, ascending: the shells other than the outer one.
    const std::vector<std::vector<Topoid>>& innerShells() const;
    /// The diagonal of a box about the edges.
    double size() const;
    /// `id` must be that of a face, an edge or a vertex.
    EntityDescription describe(Topoid id) const;
    /// The faces, ascending, that touch face `id` where the solid, or a gap in it, has no thickness: back to back at an
    /// edge, or away from their edges.
    std::vector<Topoid> facesTouching(Topoid id) const;
    /// The face, edge or vertex nearest to a point; of several equally near, the lowest numbered.
    Topoid nearest(int dimension, const Xyz& point) const;
    /// The faces, edges or vertices nearest to a point, lowest numbered first: more than one where they are equally
    /// near, within the model's tolerance, as the faces on either side of an edge are to a point on it.
    std::vector<Topoid> nearestAll(int dimension, const Xyz& point) const;
    /// From a point to the nearest point of a face, an edge or a vertex, within its bounds.
    double distance(Topoid id, const Xyz& point) const;

    /// Attaches a database object, such as a load, to an entity.
    void link(Topoid entity, ObjectId object);
    void unlink(ObjectId object);
    /// In the order of their linking.
    TSIdList linkedEntities(ObjectId object) const;

private:
    struct Content;
    std::unique_ptr<Content> content_;
    std::map<ObjectId, TSIdList> entitiesOf_;
    std::map<Topoid, TSIdList> objectsOn_;
};

} // namespace tessara::host
