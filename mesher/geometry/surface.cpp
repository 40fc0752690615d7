/*
 * Holds the defaults a surface class inherits: no singular points, a saved form that is only the
 * sense as one byte, and a projection followed by the normal.
 */
#include "mesher/geometry/surface.h"

#include "mesher/geometry/archive_values.h"

namespace tessara::mesher {

Status Surface::getSingularPoints(std::span<Point3> /*points*/) const {
    return Status::Ok;
}

bool Surface::save(TSArchive& archive) const {
    archive.writeChar(sense_ ? 1 : 0);
    return !archive.failed();
}

bool Surface::restore(TSArchive& archive, int /*version*/) {
    sense_ = readByte(archive) != 0;
    return !archive.failed();
}

int Surface::list(PrintFunction /*print*/) const {
    return 0;
}

Status Surface::projectWithNormal(Uv start, const Point3& target, SurfacePoint& nearest, Vector3& normal) const {
    if (project(start, target, nearest) == Status::Failed)
        return Status::Failed;
    // `nearest.point` is written again here, as the point evaluated at the parameters found.
    TS_TRY(evaluateNormal(nearest.uv, nearest.point, normal));
    return Status::Ok;
}

} // namespace tessara::mesher
