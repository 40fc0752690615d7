// Covering one face of the model with triangles. They run counter-clockwise seen from the tip of the face's normal,
// and are listed by the face's attribute.
#pragma once

#include "interfaces/topoid.h"
#include "mesher/foundation/status.h"

#include <cmath>

namespace tessara::mesher {

class Sizer;

/// Meshes the vertices and edges of the face that have no mesh yet, then the face itself. Nothing is done for a face
/// that is suppressed, has triangles already, or has lost all its edges to defeaturing. Leaves `Option::SurfaceMode`
/// on. A failure is the face's own: it is recorded with `noteFailedEntity`.
Status meshFace(Topoid face, Sizer& sizer);

/// Cuts the triangles below the least acceptable quality, and those that touch them, out of the mesh of the face and
/// fills the holes anew. When they cannot be filled the face is left without triangles.
Status remeshFace(Topoid face, const Sizer& sizer);

/// Releases the triangles of the face and empties its list.
Status deleteFaceMesh(Topoid face);

struct FaceVerdict {
    bool acceptable = true;
    double minimumQuality = HUGE_VAL; ///< of the triangles up to the first unacceptable one
};

/// Whether every triangle of the face is well enough shaped, and flat enough, to carry a tetrahedron.
FaceVerdict isFaceMeshAcceptable(Topoid face);

} // namespace tessara::mesher
