/*
 * Moves a proposed apex from the tangent plane onto the surface and checks that the surface stays
 * close to the triangle on the way there. A start for the projection is constructed in the
 * parameter plane where that is possible, else the apex's own parameters serve. The normal is then
 * tested at the apex, and both distance and normal halfway to the front edge.
 */
#include "mesher/surface/triangulator/apex_placement.h"

namespace tessara::mesher::triangulator {

namespace {

/// The largest part, up to all, of a step from `start` that stays within the range.
double partWithin(const Interval& range, double start, double step) {
    const double end = start + step;
    // With a range of 0 to 1, a start of 0.8 and a step of 0.4, the end is clamped to 1 and the
    // part is 0.5. A zero step is taken whole, which avoids dividing by it.
    return range.contains(end) || step == 0.0 ? 1.0 : std::clamp((range.clamp(end) - start) / step, 0.0, 1.0);
}

/// Where the parameter plane is a faithful image of the surface, the apex is constructed in it. Nothing when that
/// misses the wanted height twice.
std::optional<Uv> constructInParameters(const FaceSurface& face, const EdgeFrame& frame, double height) {
    constexpr double kHeightTolerance = 0.1;
    constexpr double kShortOfRim = 0.9;
    const Uv along{frame.b.uv.u - frame.a.uv.u, frame.b.uv.v - frame.a.uv.v};
    if (!face.canInterpolate(frame.a, frame.b) || (along.u == 0.0 && along.v == 0.0))
        return std::nullopt;

    const Uv& start = frame.mid.uv;
    // The step is the edge's parameter vector turned by a right angle and scaled by height over
    // edge length; the sign puts it on the other side when the surface's sense is reversed.
    double scale = (face.surface.sense() ? height : -height) / frame.edgeLength;
    for (const double clipping : {1.0, kShortOfRim}) {
        const Uv step{-scale * along.v, scale * along.u};
        const double part =
            std::min(partWithin(face.range.u, start.u, step.u), partWithin(face.range.v, start.v, step.v));
        const Uv end{start.u + step.u, start.v + step.v};
        // A step cut short by the range is not measured. In the first round it ends on the rim, in
        // the second at 0.9 of the way there.
        if (part < 1.0)
            return interpolate(start, end, clipping * part);

        Point3 point;
        if (face.surface.evaluate(end, point) != Status::Ok)
            break;
        const double reached = point.distance(frame.mid.position);
        if (std::abs(height - reached) < kHeightTolerance * height)
            return end;
        if (reached == 0.0)
            break;
        // Corrects in proportion: a step that reached 1.25 for a wanted height of 1 is shortened
        // to 0.8 of itself.
        scale *= height / reached;
    }
    return std::nullopt;
}

bool agreesWithFrame(const EdgeFrame& frame, const Vector3& normal, double cosMin) {
    return frame.faceNormal.dot(normal) >= cosMin && frame.endsAgreeWith(normal, cosMin);
}

} // namespace

bool placeApexOnSurface(const FaceSurface& face, const EdgeFrame& frame, double height, Corner& apex) {
    const std::optional<Uv> constructed = constructInParameters(face, frame, height);
    const auto placed = face.onSurface({apex.position, constructed.value_or(apex.uv), constructed.has_value()});
    if (!placed)
        return false;
    // The apex is overwritten before the remaining checks, so after a false result it may already
    // have moved.
    apex.position = placed->point;
    apex.uv = asStored(placed->uv);
    const auto normal = face.normalAt(placed->uv);
    if (!normal || !agreesWithFrame(frame, *normal, face.cosMin))
        return false;
    apex.normal = *normal;

    const Spot midway{frame.mid.position.midpoint(apex.position), meanUv(frame.mid.uv, apex.uv),
                      constructed.has_value()};
    const auto under = face.onSurface(midway);
    if (!under || !(under->point.squaredDistance(midway.position) <= face.nearDistance2))
        return false;
    const auto normalUnder = face.normalAt(under->uv);
    // Halfway, the normal may tilt up to a right angle from the frame's; the stricter cosMin holds
    // only at the apex.
    return normalUnder && agreesWithFrame(frame, *normalUnder, 0.0);
}

} // namespace tessara::mesher::triangulator
