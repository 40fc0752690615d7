#pragma once

// For suites that use the layers `surface`, `test_meshes` and `test_solids`.

#include "host/model/solid_model.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/geometry/cell_queries.h"
#include "mesher/surface/boundary/boundary_stage.h"
#include "mesher/surface/faces/mesh_face.h"
#include "mesher/surface/sizer.h"
#include "tests/support/meshes/mesh_fixtures.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tessara::testing {

/// A meshing run on a solid, up to the point where all its faces have triangles; there is no defeaturing of the model
/// and no clean-up of the surface.
///
///     SurfaceRun run(cylinder(3, 10).model());
///     ASSERT_TRUE(run.meshSurface());
class SurfaceRun : public MeshRun {
public:
    /// The slider runs from -1, coarse, to 1, fine.
    explicit SurfaceRun(const std::shared_ptr<host::SolidModel>& model, double slider = 0.0)
        : MeshRun(model), model_(model) {
        mesher::setParametersFromSlider(slider);
    }

    const host::SolidModel& model() const { return *model_; }
    mesher::Sizer& sizer() { return sizer_; }
    mesher::MeshAttData& faceAt(const mesher::Point3& point) const {
        return *mesher::findAttribute(nearest(kFaceDimension, point));
    }

    /// In the order of meshing: the hardest first.
    std::vector<Topoid> faces() const {
        std::vector<Topoid> ids;
        for (const QelEntity* face : faceCells())
            ids.push_back(face->id());
        std::ranges::sort(ids, std::greater{},
                          [](Topoid id) { return std::pair(mesher::findAttribute(id)->getPriority(), id); });
        return ids;
    }

    // Each is true for success. `runState().failedEntity` names a face that failed.

    bool meshEdges() { return mesher::meshVolumeEdges(faceCells(), sizer_) == mesher::Status::Ok; }
    bool meshFaces() {
        return std::ranges::all_of(faces(),
                                   [&](Topoid id) { return mesher::meshFace(id, sizer_) == mesher::Status::Ok; });
    }
    bool meshSurface() { return meshEdges() && meshFaces(); }

private:
    mesher::CellList faceCells() const { return mesher::cellClosure(*model_->getRegion(), kFaceDimension); }

    std::shared_ptr<host::SolidModel> model_;
    mesher::Sizer sizer_;
};

} // namespace tessara::testing
