// The advancing-front triangulator: covers one model face with triangles, from its boundary inwards.
//
// The front is the set of edge sides that still need a triangle. Making or releasing a triangle moves it, because the
// links of the entities keep the queues and bins current; `Option::SurfaceMode` must be on for that.
#pragma once

#include "mesher/entities/mbe2.h"
#include "mesher/foundation/bins_xyz.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

class Sizer;

/// The containers of one triangulation. They belong to the face driver.
struct TriangulationSet {
    const PointerList<MBE0>& hardNodes; ///< nodes inside the face that the mesh has to use
    PointerQueue<MBE1>& frontQueue;     ///< the boundary, open on the side of the face; empty after a success
    PointerQueue<MBE2>& faceQueue;      ///< receives the triangles, which stay there after a failure too
    BinsXYZ<MBE1>& edgeBins;
    BinsXYZ<MBE2>& faceBins;
    const Sizer& sizer;
    const LinkSets& links; ///< for every new entity; they tie it to the queues and bins above
};

/// How closely the triangles of a curved face have to follow its surface.
struct SurfaceFit {
    double cosMin = 0.0;        ///< least cosine between any two normals of one triangle
    double nearDistance2 = 0.0; ///< largest squared distance of the surface from the flat triangle
    bool nurbsStartUp = false;  ///< build the creases of a NURBS surface into the front first
};

/// Triangles run counter-clockwise about the normal of the face's surface. Both entries fail when the user cancels,
/// and, in bounded time, on a face that they cannot cover.
class Triangle {
public:
    explicit Triangle(Topoid faceId) : faceId_(faceId) {}

    /// For a plane with the unit normal given: new edges are straight and nothing is projected.
    Status Trian2D(const TriangulationSet& set, const Vector3& planeNormal) const;
    /// For any surface: new nodes and mid-side points lie on it.
    Status Trian3D(const TriangulationSet& set, const SurfaceFit& fit) const;

private:
    Topoid faceId_;
};

} // namespace tessara::mesher
