/*
 * Turns the host's NURBS description of a face into patches that can be evaluated quickly, and
 * answers queries for points, normals, frames, lengths and singular points from them. Set-up runs
 * from init: the control net is read and checked, setUp converts it and measures its sides,
 * buildSampleGrid samples the result and may call setUp again with rescaled knots, and orientLike
 * then settles the sense. The queries share patches_, range_ and tolerances_, so they work only
 * once setUp has filled these, and isoLength also needs the grid. Parameters are clamped into the
 * range before evaluation.
 */
#include "mesher/geometry/nurbs_surf.h"

#include "mesher/foundation/allocation_failure.h"
#include "mesher/geometry/host_access.h"
#include "mesher/geometry/sample_grid.h"
#include "mesher/nurbs/gauss_legendre.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessara::mesher {
namespace {

// With a box diagonal of 500, distTol() is 0.05, while the points of two sides must be nearer than
// 0.0005 to coincide.
constexpr double kTolerancePerDiagonal = 1e-4;
constexpr double kCoincidencePerDiagonal = 1e-6;

// A surface that runs out of memory while it is set up fails, and the face is left to the host to evaluate.
constexpr const char* kContext = "Nurbs Surface";
constexpr AllocationMessages kSurfaceDataAllocation =
    AllocationMessages::of(kContext, 0, " Cannot allocate memory for surface data ");
constexpr AllocationMessages kEvaluatorAllocation =
    AllocationMessages::of(kContext, 0, " Cannot allocate memory for points ");
constexpr AllocationMessages kPatchAllocation =
    AllocationMessages::of(kContext, 0, " Cannot allocate memory for surface ");
/// Elsewhere the position alone says where memory ran out.
constexpr AllocationMessages kSetUpAllocation = AllocationMessages::of(AllocationMessage{});

/// The host's code for one direction: 0 both sides collapse, 1 the last, 2 the first.
void addHostSides(int hostCode, SurfSide first, SurfSide last, CollapsedSides& code) {
    if (hostCode == 0 || hostCode == 2)
        code.add(first);
    if (hostCode == 0 || hostCode == 1)
        code.add(last);
}

// Appends the poles with u running fastest, whereas the host's arrays have v running fastest. With
// countU 4 and countV 3, the point i = 1, j = 2 is read from index 1 * 3 + 2 = 5 and becomes pole
// 2 * 4 + 1 = 9.
Status readControlSurf(const QelNurbsSurfData& data, ControlSurf& surf, Box& box) {
    const QelNurbsSurfData::Flags flags = data.surfaceFlags();
    const QelNurbsSurfData::Arrays arrays = data.surfaceArrays();
    const bool rational = flags.rationalU || flags.rationalV;
    surf.uKnots = {arrays.degreeU + 1, {arrays.knotsU.begin(), arrays.knotsU.end()}};
    surf.vKnots = {arrays.degreeV + 1, {arrays.knotsV.begin(), arrays.knotsV.end()}};
    surf.needsClampingU = flags.clampU;
    surf.needsClampingV = flags.clampV;
    surf.descriptor.rational = rational;
    surf.descriptor.declaredClosed = {flags.closedU, flags.closedV};
    addHostSides(flags.sideCodeV, SurfSide::VFirst, SurfSide::VLast, surf.descriptor.sideCode);
    addHostSides(flags.sideCodeU, SurfSide::UFirst, SurfSide::ULast, surf.descriptor.sideCode);

    // The loops below index the host's arrays unchecked, so the counts must agree with the knots
    // and with each other first. The product is formed in ptrdiff_t, where two large int counts do
    // not overflow. Weights are compared only for a rational surface, since otherwise they are not
    // read and each pole gets weight 1.
    if (arrays.countU != surf.uKnots.poleCount() || arrays.countV != surf.vKnots.poleCount() ||
        std::ssize(arrays.points) != static_cast<std::ptrdiff_t>(arrays.countU) * arrays.countV ||
        (rational && arrays.weights.size() != arrays.points.size()))
        return fail();
    surf.poles.reserve(arrays.points.size());
    for (int j = 0; j < arrays.countV; ++j)
        for (int i = 0; i < arrays.countU; ++i) {
            const std::size_t onHost = static_cast<std::size_t>(i) * arrays.countV + j;
            const Point3 point(arrays.points[onHost]);
            surf.poles.push_back(Homogeneous::weighted(point, rational ? arrays.weights[onHost] : 1.0));
            box.extend(point);
        }
    return Status::Ok;
}

// Holds when the knots are valid and the domain reaches the first and last knot, so that no knots
// lie outside it by more than paramTol.
bool isClamped(const KnotVector& knots, double paramTol) {
    return checkKnots(knots, paramTol) == KnotFault::None && knots.domainStart() - knots.first() <= paramTol &&
           knots.last() - knots.domainEnd() <= paramTol;
}

/// The ends and the middle of one side of the parameter rectangle.
using SidePoints = std::array<Point3, 3>;

Status evaluateSide(const Surface& surface, SurfSide side, SidePoints& points) {
    const auto [u, v] = surface.parameterRange();
    const bool fixedU = fixedDirection(side) == SurfDirection::U;
    const Interval across = fixedU ? u : v;
    const Interval along = fixedU ? v : u;
    const double fixed = isFirstSide(side) ? across.min : across.max;
    const std::array running{along.min, along.middle(), along.max};
    for (std::size_t i = 0; i < points.size(); ++i)
        TS_TRY(surface.evaluate(fixedU ? Uv{fixed, running[i]} : Uv{running[i], fixed}, points[i]));
    return Status::Ok;
}

// Replaces the side and closed codes in the descriptor by what three points on each side show. The
// comparison is strict, so a tolerance of zero makes nothing coincide.
Status measureSides(const Surface& surface, double tolerance, SurfDescriptor& descriptor) {
    const auto coincide = [=](const Point3& a, const Point3& b) { return a.distance(b) < tolerance; };
    const auto measure = [&](SurfSide firstSide, SurfSide lastSide, bool& closed) {
        SidePoints first;
        SidePoints last;
        TS_TRY(evaluateSide(surface, firstSide, first));
        TS_TRY(evaluateSide(surface, lastSide, last));
        // Both ends are compared with the middle because a side that is a closed loop also has
        // coinciding ends, yet does not collapse.
        if (coincide(first[0], first[1]) && coincide(first[2], first[1]))
            descriptor.sideCode.add(firstSide);
        if (coincide(last[0], last[1]) && coincide(last[2], last[1]))
            descriptor.sideCode.add(lastSide);
        // Points are compared in running order, so two sides that coincide but run in opposite
        // directions do not count as closed.
        closed = std::ranges::equal(first, last, coincide);
        return Status::Ok;
    };
    descriptor.sideCode = {};
    TS_TRY(measure(SurfSide::UFirst, SurfSide::ULast, descriptor.closedCode.u));
    TS_TRY(measure(SurfSide::VFirst, SurfSide::VLast, descriptor.closedCode.v));
    return Status::Ok;
}

/// The middle of the range, moved a little into the next span when it lies on a knot line: there the surface may have
/// a crease, and the host may answer with the normal of the other side, which would turn the whole face inside out.
double smoothMiddle(std::span<const double> breakpoints, double paramTol) {
    constexpr double kShiftPerSpan = 0.01;
    const double middle = rangeOf(breakpoints).middle();
    const auto location = locateParameter(breakpoints, middle, paramTol);
    if (!location || location->knotPosition != KnotPosition::Interior)
        return middle;
    // The span found is the one that ends at the knot, so span + 2 is the end of the next. With
    // breakpoints 0, 1 and 2 the middle 1 becomes 1.01.
    return std::lerp(middle, breakpoints[location->span + 2], kShiftPerSpan);
}

} // namespace

Status NurbsSurf::init(const QelEntity& face) {
    const auto* data = face.dataAs<QelNurbsSurfData>();
    if (!data || !face.surfaceGeom())
        return fail();
    // orientLike compares a normal to which the sense is already applied, so it must start from a
    // known sense and not from one left by an earlier init.
    setSense(true);
    ControlSurf surf;
    Box box;
    TS_TRY(reportingAllocation(kSurfaceDataAllocation, [&] { return readControlSurf(*data, surf, box); }));
    const QelNurbsSurfData::Tolerance hostTolerance = data->surfaceTolerance();
    // One tolerance serves both directions, hence the stricter of the two. It must be set before
    // paramTol() is used below.
    tolerances_.knotTol = std::min(hostTolerance.u, hostTolerance.v);
    TS_TRY(reportingAllocation(kSetUpAllocation, [&] {
        if (!isClamped(surf.uKnots, paramTol()) || !isClamped(surf.vKnots, paramTol()))
            return fail();
        TS_TRY(setUp(surf, box));
        TS_TRY(buildSampleGrid(std::move(surf)));
        return orientLike(face);
    }));
    return Status::Ok;
}

// Also called by reparametrise, which passes controlBox_ itself as `box`. The evaluator is kept
// from the first call, while patches, range and codes are replaced.
Status NurbsSurf::setUp(const ControlSurf& surf, const Box& box) {
    controlBox_ = box;
    tolerances_.distTol = tolerances_.compareTol = kTolerancePerDiagonal * box.diagonal();
    if (!evaluator_)
        TS_TRY(reportingAllocation(kEvaluatorAllocation, [&] {
            evaluator_ = createSurfEval();
            return Status::Ok;
        }));
    std::optional<PatchSurf> patches;
    TS_TRY(reportingAllocation(kPatchAllocation, [&] {
        patches = evaluator_->prepare(surf, paramTol());
        return Status::Ok;
    }));
    // The allocation wrapper above sees only a lack of memory; a surface that the evaluator
    // refuses shows up here as an empty result.
    if (!patches)
        return fail();
    patches_ = std::move(*patches);
    range_ = evaluator_->parameterRanges(patches_);
    // Set again by reparametrise after its own call, once the rescaled surface has proved neither
    // closed nor collapsed.
    isSimple_ = false;
    // Comes last because it evaluates this very surface, which needs the new patches_ and range_.
    TS_TRY(measureSides(*this, kCoincidencePerDiagonal * box.diagonal(), patches_.descriptor));
    return Status::Ok;
}

Status NurbsSurf::orientLike(const QelEntity& face) {
    const Uv middle{smoothMiddle(patches_.uBreakpoints, paramTol()), smoothMiddle(patches_.vBreakpoints, paramTol())};
    Point3 point;
    Vector3 normal;
    TS_TRY(evaluateNormal(middle, point, normal));
    if (!normal.normalize())
        return fail();

    // The host's parameters may differ from ours, so the two normals are matched through the point
    // in space: it is projected onto the host's surface, starting from the middle of the host's
    // range.
    const QelSurfaceGeom& hostSurface = *face.surfaceGeom();
    Vector3 faceNormal = hostNormal(hostSurface, hostProject(hostSurface, point, hostRange(hostSurface).middle()).uv);
    if (!faceNormal.normalize())
        return fail();
    // The host's normal belongs to its surface, so it is negated when the face runs against that
    // surface.
    if (normal.dot(face.sameSense() ? faceNormal : -faceNormal) < 0.0)
        flipSense();
    return Status::Ok;
}

Status NurbsSurf::evaluate(Uv uv, Point3& point) const {
    if (!evaluator_)
        return fail();
    const auto evaluated = evaluator_->pointAt(patches_, tolerances_, range_.clamp(uv));
    if (!evaluated)
        return fail();
    point = *evaluated;
    return Status::Ok;
}

// There Su x Sv is rounding noise, which a caller would normalise and trust.
bool NurbsSurf::isOnCollapsedSide(Uv uv) const {
    // The tolerance grows with long ranges but does not shrink with short ones: for paramTol 1e-6,
    // a span of 50 gives 5e-5 and a span of 0.2 still gives 1e-6.
    return sideCode().any() && std::ranges::any_of(kSurfSides, [&](SurfSide side) {
               const double gap = parameterAlong(fixedDirection(side), uv) - patches_.sideValue(side);
               // The kernel evaluates on the side itself when within paramTol as a fraction of the range.
               const double tolerance = paramTol() * std::max(1.0, patches_.range(fixedDirection(side)).span());
               return sideCode().has(side) && std::abs(gap) <= tolerance;
           });
}

Status NurbsSurf::evaluateNormal(Uv uv, Point3& point, Vector3& normal) const {
    if (!evaluator_)
        return fail();
    // Clamping before the side test makes a parameter beyond a collapsed side count as lying on
    // it.
    uv = range_.clamp(uv);
    const auto evaluated = evaluator_->pointNormalAt(patches_, tolerances_, uv);
    if (!evaluated)
        return fail();
    point = evaluated->point;
    normal = isOnCollapsedSide(uv) ? Vector3::zero() : oriented(evaluated->normal);
    return Status::Ok;
}

Status NurbsSurf::pointFrame(Uv uv, PointFrame& frame) const {
    if (!evaluator_)
        return fail();
    uv = range_.clamp(uv);
    const auto evaluated = evaluator_->pointFrameAt(patches_, tolerances_, uv);
    if (!evaluated)
        return fail();
    frame = *evaluated;
    // Only the normal follows the sense; su and sv stay as evaluated, so with a reversed sense the
    // normal points against su x sv.
    frame.normal = isOnCollapsedSide(uv) ? Vector3::zero() : oriented(evaluated->normal);
    return Status::Ok;
}

Status NurbsSurf::isoLength(SurfDirection direction, double from, double to, double other, double& length) const {
    // A NaN would pass through to the conversion to int below, which is undefined for it.
    if (!grid_ || std::isnan(from) || std::isnan(to))
        return fail();
    const bool alongU = direction == SurfDirection::U;
    const Interval range = patches_.range(direction);
    const Interval part{range.clamp(std::min(from, to)), range.clamp(std::max(from, to))};
    const int samples = alongU ? grid_->rows() : grid_->columns();
    // The pieces are as dense as the grid: 11 samples over a range of 1 give int(2.75) = 2 pieces
    // for a part of 0.25, and at least one is used.
    const int parts = std::max(1, static_cast<int>(samples * part.span() / range.span()));

    bool failed = false;
    length = integrateGauss3(part.min, part.max, parts, [&](double t) {
        PointFrame frame;
        // After the first failure no further frame is evaluated. The sum still finishes and is
        // written to `length`, but means nothing when the call fails.
        failed = failed || pointFrame(alongU ? Uv{t, other} : Uv{other, t}, frame) != Status::Ok;
        return (alongU ? frame.su : frame.sv).length();
    });
    return failed ? fail() : Status::Ok;
}

// Counts sides, not distinct points: two sides collapsed to the same point count twice.
int NurbsSurf::numSingularPoints() const {
    return static_cast<int>(std::ranges::count_if(kSurfSides, [&](SurfSide side) { return sideCode().has(side); }));
}

Status NurbsSurf::getSingularPoints(std::span<Point3> points) const {
    if (std::ssize(points) < numSingularPoints())
        return fail();
    auto next = points.begin();
    for (SurfSide side : kSurfSides)
        if (sideCode().has(side)) {
            // The whole side is one point, so its running parameter is free and stays at the
            // minimum; only the fixed one is overwritten.
            Uv corner{range_.u.min, range_.v.min};
            parameterAlong(fixedDirection(side), corner) = patches_.sideValue(side);
            TS_TRY(evaluate(corner, *next++));
        }
    return Status::Ok;
}

Uv NurbsSurf::gridSpacing() const {
    return grid_ ? grid_->spacing() : Uv{};
}

} // namespace tessara::mesher
