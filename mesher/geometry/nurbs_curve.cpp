#include "mesher/geometry/nurbs_curve.h"

#include "mesher/foundation/distance.h"
#include "mesher/foundation/small_vector.h"
#include "mesher/geometry/cubic_interpolation.h"
#include "mesher/geometry/host_access.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace tessara::mesher {
namespace {

constexpr int kMinSampleCount = 5;
constexpr double kTolerancePerLength = 1e-4;

constexpr int kInitialApproximationPoints = 10;
constexpr std::size_t kMaxApproximationPoints = 500;
constexpr double kApproximationGapPerLength = 0.01;
/// The end tangents of an approximation are chords over this fraction of the range.
constexpr double kTangentChord = 1e-6;

/// The direction of a closed edge is read off the point at this fraction of the range: reversed, it lies half the range
/// away.
constexpr double kDirectionProbe = 0.25;
constexpr double kDirectionProbeSlack = 0.2;

/// A sample is worth a second search when its squared distance is within this factor of the answer's.
constexpr double kRivalDistanceFactor = 10.0;

std::optional<ControlCurve> readControlCurve(const QelNurbsCurveData& data) {
    const QelNurbsCurveData::Flags flags = data.curveFlags();
    const QelNurbsCurveData::Arrays arrays = data.curveArrays();
    if (flags.rational && arrays.weights.size() != arrays.points.size())
        return std::nullopt;
    ControlCurve curve;
    curve.knots = {arrays.degree + 1, {arrays.knots.begin(), arrays.knots.end()}};
    curve.descriptor.rational = flags.rational;
    curve.descriptor.closed = flags.closed;
    curve.needsClamping = flags.periodic;
    for (std::size_t i = 0; i < arrays.points.size(); ++i)
        curve.poles.push_back(
            Homogeneous::weighted(Point3(arrays.points[i]), flags.rational ? arrays.weights[i] : 1.0));
    return curve;
}

/// Parameter t of the result is first + last - t of the input.
void reverse(ControlCurve& curve) {
    mapKnotsToRange(curve.knots.last(), curve.knots.first(), curve.knots);
    std::ranges::reverse(curve.knots.values);
    std::ranges::reverse(curve.poles);
}

CurvePoint hostSample(const QelCurveGeom& hostCurve, double t) {
    return {t, Point3(hostCurve.point(t))};
}

/// Adds the middle of every interval in which the approximation strays from the host's curve.
Status refineSamples(const Curve& approximation, const QelCurveGeom& hostCurve, double squaredTolerance,
                     std::vector<CurvePoint>& samples, bool& done) {
    std::vector<CurvePoint> refined{samples.front()};
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const CurvePoint middle = hostSample(hostCurve, samples[i - 1].t + 0.5 * (samples[i].t - samples[i - 1].t));
        Point3 approximated;
        TS_TRY(approximation.evaluate(middle.t, approximated));
        const bool isNew = samples[i - 1].t < middle.t && middle.t < samples[i].t;
        if (isNew && approximated.squaredDistance(middle.point) > squaredTolerance)
            refined.push_back(middle);
        refined.push_back(samples[i]);
    }
    done = refined.size() == samples.size();
    samples = std::move(refined);
    return Status::Ok;
}

} // namespace

Status NurbsCurve::init(const QelEntity& edge) {
    if (buildFromHostData(edge) != Status::Ok)
        TS_TRY(approximateHostCurve(kInitialApproximationPoints, kMinSampleCount, edge));
    return Status::Ok;
}

Status NurbsCurve::buildFromHostData(const QelEntity& edge) {
    const auto* data = edge.dataAs<QelNurbsCurveData>();
    if (!data)
        return fail();
    tolerances_.knotTol = data->knotTolerance();
    if (data->curveFlags().closed)
        markClosed();
    std::optional<ControlCurve> curve = readControlCurve(*data);
    if (!curve || prepare(*curve, kMinSampleCount) != Status::Ok)
        return Status::Failed;
    TS_TRY(orientAlong(edge, std::move(*curve), kMinSampleCount));
    return Status::Ok;
}

Status NurbsCurve::approximateHostCurve(int initialPointCount, int minSampleCount, const QelEntity& edge) {
    if (!edge.curveGeom())
        return fail();
    const QelCurveGeom& hostCurve = *edge.curveGeom();
    const Interval range = hostRange(hostCurve);
    const double tolerance = kApproximationGapPerLength * hostCurve.length(range.min, range.max);

    std::vector<CurvePoint> samples;
    samples.reserve(initialPointCount);
    for (int i = 0; i < initialPointCount - 1; ++i)
        samples.push_back(hostSample(hostCurve, range.min + i * range.span() / (initialPointCount - 1)));
    samples.push_back(hostSample(hostCurve, range.max));

    const double chord = kTangentChord * range.span();
    Vector3 startTangent = hostSample(hostCurve, range.min + chord).point - samples.front().point;
    Vector3 endTangent = samples.back().point - hostSample(hostCurve, range.max - chord).point;
    if (!startTangent.normalize() || !endTangent.normalize())
        return Status::Failed;

    for (;;) {
        ControlCurve cubic;
        TS_TRY(interpolateCubic(samples, startTangent, endTangent, cubic));
        TS_TRY(prepare(cubic, minSampleCount));
        bool done = false;
        TS_TRY(refineSamples(*this, hostCurve, tolerance * tolerance, samples, done));
        if (done || samples.size() > kMaxApproximationPoints) {
            TS_TRY(orientAlong(edge, std::move(cubic), minSampleCount));
            return Status::Ok;
        }
    }
}

Status NurbsCurve::prepare(const ControlCurve& curve, int minSampleCount) {
    if (evaluator_->workSize(curve) == 0)
        return Status::Failed;
    std::optional<SegmentCurve> segments = evaluator_->prepare(curve, tolerances_.knotTol);
    if (!segments)
        return Status::Failed;
    segments_ = std::move(*segments);
    range_ = evaluator_->parameterRange(segments_);
    TS_TRY(lengthBetween(range_.min, range_.max, curveLength_));
    if (!std::isfinite(curveLength_))
        return Status::Failed;
    tolerances_.distTol = tolerances_.compareTol = kTolerancePerLength * curveLength_;

    const int count = std::max(minSampleCount, static_cast<int>(curve.poles.size()) + 1);
    sampleStep_ = range_.span() / (count - 1);
    samplePoints_.resize(count);
    sampleParams_.resize(count);
    for (int i = 0; i < count; ++i) {
        const double t = i + 1 < count ? range_.min + i * sampleStep_ : range_.max;
        TS_TRY(evaluate(t, samplePoints_[i]));
        sampleParams_[i] = static_cast<float>(t);
    }

    if (samplePoints_.front().distance(samplePoints_.back()) < tolerances_.distTol)
        segments_.descriptor.closed = true;
    if (segments_.descriptor.closed)
        markClosed();
    return Status::Ok;
}

Status NurbsCurve::orientAlong(const QelEntity& edge, ControlCurve curve, int minSampleCount) {
    const std::optional<bool> withEdge = runsWithEdge(edge);
    if (!withEdge)
        return fail();
    if (!*withEdge) {
        reverse(curve);
        TS_TRY(prepare(curve, minSampleCount));
    }
    return Status::Ok;
}

std::optional<bool> NurbsCurve::runsWithEdge(const QelEntity& edge) const {
    const double tolerance = kVertexGapPerLength * curveLength_;
    const std::optional<EdgeEnds> vertices = edgeEnds(edge);
    if (vertices && vertices->start.distance(vertices->end) > tolerance)
        return runsFromStartToEnd({samplePoints_.front(), samplePoints_.back()}, *vertices, tolerance);

    // The vertices of a closed or nearly closed edge do not tell its direction; the host's curve does.
    const QelCurveGeom* hostCurve = edge.curveGeom();
    if (!hostCurve)
        return std::nullopt;
    const Interval onHost = hostRange(*hostCurve);
    const Point3 probe(hostCurve->point(onHost.min + kDirectionProbe * onHost.span()));
    const double expected = range_.min + kDirectionProbe * range_.span();
    CurvePoint found;
    if (project(probe, expected, found) != Status::Ok)
        return std::nullopt;
    const bool alongHostCurve = std::abs(found.t - expected) < kDirectionProbeSlack * range_.span();
    return alongHostCurve == edge.sameSense();
}

Status NurbsCurve::lengthBetween(double ta, double tb, double& length) const {
    const auto measured = evaluator_->arcLength(segments_, tolerances_, range_.clamp(ta), range_.clamp(tb));
    if (!measured)
        return fail();
    length = *measured;
    return Status::Ok;
}

Status NurbsCurve::evaluate(double t, Point3& point) const {
    const auto evaluated = evaluator_->pointAt(segments_, tolerances_, range_.clamp(t));
    if (!evaluated)
        return fail();
    point = *evaluated;
    return Status::Ok;
}

Box NurbsCurve::box() const {
    Box bounds;
    bounds.extendByPoints(samplePoints_);
    return bounds;
}

NurbsCurve::Start NurbsCurve::sampleStart(int index, const Point3& target) const {
    // A sample's parameter is a float and may have been rounded past an end of the range.
    const Point3& point = samplePoints_[index];
    return {target.squaredDistance(point), index, {range_.clamp(sampleParams_[index]), point}};
}

NurbsCurve::Start NurbsCurve::nearestStart(const Point3& target, const std::optional<Start>& guess) const {
    Start best = guess ? *guess : sampleStart(0, target);
    for (int i = 0; i < sampleCount(); ++i)
        if (target.squaredDistance(samplePoints_[i]) < best.dist2)
            best = sampleStart(i, target);

    // Both ends of a closed curve are the same point; the neighbouring samples tell on which side the target lies.
    const auto rounded = static_cast<float>(best.at.t);
    if (!isClosed() || (rounded != sampleParams_.front() && rounded != sampleParams_.back()))
        return best;
    const int last = sampleCount() - 1;
    return sampleStart(sampleStart(last - 1, target).dist2 < sampleStart(1, target).dist2 ? last : 0, target);
}

Status NurbsCurve::project(const Point3& target, double guess, CurvePoint& nearest) const {
    if (samplePoints_.empty())
        return fail();
    std::optional<Start> guessed;
    if (guess != noStartParameter) {
        Point3 point;
        TS_TRY(evaluate(guess, point));
        guessed = Start{target.squaredDistance(point), kGuessIndex, {range_.clamp(guess), point}};
    }
    const Start start = nearestStart(target, guessed);
    const auto found = evaluator_->closestPoint(segments_, tolerances_, target, start.at);
    if (!found)
        return fail();

    // `target` may be the caller's `nearest.point`.
    CurvePoint answer = *found;
    if (target.distance(answer.point) >= tolerances_.distTol)
        TS_TRY(searchOtherStretches(target, guessed, start.index, answer));
    if (target.distance(answer.point) >= tolerances_.distTol)
        TS_TRY(searchNearestChord(target, answer));
    nearest = answer;
    return Status::Ok;
}

Status NurbsCurve::searchOtherStretches(const Point3& target, const std::optional<Start>& guess, int usedIndex,
                                        CurvePoint& nearest) const {
    double best = target.squaredDistance(nearest.point);
    SmallVector<Start, 32> rivals;
    if (guess)
        rivals.push_back(*guess);
    for (int i = 0; i < sampleCount(); ++i)
        if (target.squaredDistance(samplePoints_[i]) <= kRivalDistanceFactor * best)
            rivals.push_back(sampleStart(i, target));
    // Of starts at the same distance only the first counts.
    std::ranges::sort(rivals, {}, [](const Start& start) { return std::tuple(start.dist2, start.index); });
    rivals.erase(std::ranges::unique(rivals, {}, &Start::dist2).begin(), rivals.end());

    const auto indexAt = [&](double t) { return static_cast<int>((t - range_.min) / sampleStep_); };
    const int sameStretch = std::max(2, sampleCount() / 10);
    int toExamine = std::max(4, sampleCount() / 20);
    for (const Start& rival : rivals) {
        if (rival.index == usedIndex)
            continue;
        if (toExamine-- == 0 || rival.dist2 > kRivalDistanceFactor * best)
            break;
        const int index = rival.index == kGuessIndex ? indexAt(rival.at.t) : rival.index;
        if (std::abs(index - indexAt(nearest.t)) <= sameStretch)
            continue;
        const auto found = evaluator_->closestPoint(segments_, tolerances_, target, rival.at);
        if (!found)
            return fail();
        if (const double dist2 = target.squaredDistance(found->point); dist2 < best) {
            best = dist2;
            nearest = *found;
        }
        if (best < tolerances_.distTol * tolerances_.distTol)
            break;
    }
    return Status::Ok;
}

// Where the turns of a coil lie closer together than its samples, every near sample may belong to the wrong turn, and
// the projection would answer a point of the wrong turn. The foot on the nearest chord starts one more search; it runs
// only while the answer is still off the curve, so a sound projection costs nothing more.
Status NurbsCurve::searchNearestChord(const Point3& target, CurvePoint& nearest) const {
    double least = target.squaredDistance(nearest.point);
    std::optional<double> startParameter;
    for (int i = 0; i + 1 < sampleCount(); ++i) {
        const Point3& from = samplePoints_[i];
        const Point3 foot = closestPointOnSegment(target, from, samplePoints_[i + 1]).point;
        if (target.squaredDistance(foot) < least && from != samplePoints_[i + 1]) {
            least = target.squaredDistance(foot);
            startParameter = range_.min + (i + from.distance(foot) / from.distance(samplePoints_[i + 1])) * sampleStep_;
        }
    }
    if (!startParameter)
        return Status::Ok;
    CurvePoint start{*startParameter, {}};
    TS_TRY(evaluate(start.t, start.point));
    const auto found = evaluator_->closestPoint(segments_, tolerances_, target, start);
    if (found && target.squaredDistance(found->point) < target.squaredDistance(nearest.point))
        nearest = *found;
    return Status::Ok;
}

} // namespace tessara::mesher
