// The operations of MBPoint that consult the model's geometry.

#include "mesher/attributes/mb_point.h"
#include "mesher/attributes/run_state.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/surface.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessara::mesher {

namespace {

/// A parameter this close to an end of its range, relative to the range, lies at that end.
constexpr double kRangeTolerance = 1e-6;
/// Squared distance from a singular point, over the squared size of the model, within which a point lies on it.
constexpr double kSingularTolerance = 1e-8;

// Compares only the distances to the two ends, so `t` is expected to lie within the range. For a
// range from 0 to 2 the tolerance is 2e-6: 1e-6 counts as an end, 0.5 as interior.
bool isInterior(double t, const Interval& range) {
    const double tolerance = std::abs(range.span()) * kRangeTolerance;
    return std::abs(t - range.min) > tolerance && std::abs(t - range.max) > tolerance;
}

// The record's u is the starting guess. A failed projection returns before the record or
// `projected` is changed.
Status projectOnCurve(const Curve* curve, const Point3& target, GeomPoint& record, Point3& projected) {
    if (!curve)
        return fail();
    CurvePoint nearest;
    TS_TRY(curve->project(target, record.getU(), nearest));
    if (isInterior(nearest.t, curve->range()))
        record.setInteriorParameters(true);
    record.setU(nearest.t);
    record.setDimension1();
    projected = nearest.point;
    return Status::Ok;
}

Status projectOnSurface(const Surface* surface, const Point3& target, GeomPoint& record, Point3& projected) {
    if (!surface)
        return fail();
    SurfacePoint nearest;
    TS_TRY(surface->project(record.getUV(), target, nearest));
    const UvRange range = surface->parameterRange();
    // Both directions must be interior; a point at an end of u alone lies on the border of the
    // parameter range.
    if (isInterior(nearest.uv.u, range.u) && isInterior(nearest.uv.v, range.v))
        record.setInteriorParameters(true);
    record.setUV(nearest.uv);
    record.setDimension2();
    projected = nearest.point;
    return Status::Ok;
}

// Fails for a surface without singular points, or with more than the fixed array can hold, so
// callers ask only once a normal has vanished.
Status isSingularPoint(const Surface& surface, const Point3& point, bool& singular) {
    const int count = surface.numSingularPoints();
    if (!surface.hasSingularPoints() || count > kMaxSingularPoints)
        return fail();
    std::array<Point3, kMaxSingularPoints> points;
    TS_TRY(surface.getSingularPoints(points));
    // Both sides are squares. For a model diagonal of 1000 this is 1e-8 times 1e6, or 0.01, hence
    // a distance of 0.1: one ten-thousandth of the diagonal.
    const double tolerance = kSingularTolerance * modelBox().squaredDiagonal();
    // The search stops after `count` entries, since the rest of the array holds no singular
    // points.
    singular = std::any_of(points.begin(), points.begin() + count,
                           [&](const Point3& other) { return point.squaredDistance(other) <= tolerance; });
    return Status::Ok;
}

// Judged by the first use alone. A face without a use counts as pointing outwards, so its normal
// is not flipped.
bool normalPointsIntoBody(const MeshAttData& face) {
    const QelUse* use = face.entity().firstUpUse();
    return use && !use->sense();
}

} // namespace

Status MBPoint::classifyOn(Topoid topoid, Classification& result, Move move) {
    result = {nullptr, position_};
    if (topoidDimension(topoid) == kVolumeDimension)
        return Status::Ok;

    result.record = findGeomPoint(topoid);
    if (result.record) {
        // The valid mark alone does not suffice: a record whose u is unset is projected too.
        if (!result.record->hasValidParameters() || result.record->getU() == GeomPoint::kUnset)
            TS_TRY(projectRecord(topoid, position_, *result.record, result.position, move));
        return Status::Ok;
    }

    // Filled as a local and appended only after the projection has succeeded, so a failure leaves
    // no half-classified record on the point.
    GeomPoint record;
    record.setTopoid(topoid);
    TS_TRY(projectRecord(topoid, position_, record, result.position, move));
    // The result must refer to the copy in the list, because the local ends with this call.
    result.record = &appendGeomPoint(record);
    return Status::Ok;
}

Status MBPoint::classifyOn(Topoid topoid, Move move) {
    Classification unused;
    return classifyOn(topoid, unused, move);
}

// `target` is taken by value because classifyOn passes position_, which setPosition may overwrite
// here.
Status MBPoint::projectRecord(Topoid topoid, Point3 target, GeomPoint& record, Point3& projected, Move move) {
    const MeshAttData* attribute = findAttribute(topoid);
    if (!attribute)
        return fail("MBPoint", 0, " no attributes allocated to topo entity ");

    projected = position_;
    const int dimension = topoidDimension(topoid);
    if (dimension == kEdgeDimension)
        TS_TRY(projectOnCurve(attribute->curve(), target, record, projected));
    else if (dimension == kFaceDimension)
        TS_TRY(projectOnSurface(attribute->surface(), target, record, projected));
    else if (dimension == kVolumeDimension)
        record.setInteriorParameters(true);

    // Squared distance against squared tolerance: with a tolerance of 1e-6, a target 0.001 away is
    // about at the limit.
    const bool withinTolerance = target.squaredDistance(projected) <= attribute->getTolerance();
    const bool follows = move == Move::OntoGeometry && isMovable() && record.isPrime();
    if (follows && !withinTolerance) {
        setPosition(projected);
        invalidateParameters();
    }
    record.setOnGeometry(follows || withinTolerance);
    // Has to come after invalidateParameters, which also clears the mark of this record when it is
    // in the list. After a move the other records must be projected again, while this one has just
    // been.
    record.setParametersValid(true);
    return Status::Ok;
}

Status MBPoint::getSurfaceNormal(Topoid face, SurfaceNormal& result) {
    result = {};
    if (topoidDimension(face) != kFaceDimension)
        return fail();
    // classifyOn looks only at u, so a record with u but no v would pass as valid. Clearing the
    // mark forces a projection that supplies both.
    if (GeomPoint* record = findGeomPoint(face); record && record->getV() == GeomPoint::kUnset)
        record->setParametersValid(false);
    Classification place;
    // Uses the default Move::No, so asking for a normal may add a record but does not shift the
    // point. The face test above ensures that place.record is not null on success.
    TS_TRY(classifyOn(face, place));

    const MeshAttData* attribute = findAttribute(face);
    if (!attribute || !attribute->surface())
        return fail();
    Point3 point;
    TS_TRY(attribute->surface()->evaluateNormal(place.record->getUV(), point, result.normal));
    if (result.normal.normalize())
        return Status::Ok;
    result.normal = Vector3::zero();
    // A normal that vanishes on a surface without singular points makes the whole call fail,
    // through isSingularPoint.
    TS_TRY(isSingularPoint(*attribute->surface(), point, result.singular));
    return Status::Ok;
}

Status MBPoint::collectFaceNormals(std::span<const Topoid> topoids, std::span<const Topoid> excluded,
                                   SmallVector<Vector3, 8>& normals) {
    normals.clear();
    for (const Topoid topoid : topoids) {
        if (topoidDimension(topoid) != kFaceDimension || std::ranges::find(excluded, topoid) != excluded.end())
            continue;
        SurfaceNormal found;
        // Success implies that the face has an attribute, which the dereference below relies on. A
        // failure ends the loop, with the normals of earlier faces still in the list.
        TS_TRY(getSurfaceNormal(topoid, found));
        if (!found.singular)
            normals.push_back(normalPointsIntoBody(*findAttribute(topoid)) ? -found.normal : found.normal);
    }
    return Status::Ok;
}

} // namespace tessara::mesher
