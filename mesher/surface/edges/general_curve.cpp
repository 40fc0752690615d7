// Meshing a span of a NURBS or host-evaluated curve, whose parameter says nothing about length.

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/gen_stack.h"
#include "mesher/foundation/numeric.h"
#include "mesher/geometry/curve_search.h"
#include "mesher/surface/edges/curve_span.h"

#include <algorithm>
#include <vector>

namespace tessara::mesher {

namespace {

constexpr int kLengthIntervals = 5;
/// Of the element size for lengths, of the span's range for parameters.
constexpr double kNegligible = 1e-6;
/// The least `balance` of a middle that counts as centred.
constexpr double kBalanceLimit = 0.9;
constexpr int kMaxBisections = 26;
/// A curve that needs more halves than this for each first piece has a cusp or a jump.
constexpr int kMaxHalvesPerPiece = 20;

struct CurveSample : CurvePoint {
    double fraction = 0.0; ///< of the arc length, from the span's lower parameter
};

struct CurveSampleSpan {
    CurveSample start;
    CurveSample end;
    CurveSample middle;

    /// The smaller over the larger of the squared distances from a point to the two ends.
    double balance(const Point3& point) const {
        const double toStart = point.squaredDistance(start.point);
        const double toEnd = point.squaredDistance(end.point);
        return toStart == 0.0 || toEnd == 0.0 ? 0.0 : std::min(toStart, toEnd) / std::max(toStart, toEnd);
    }
    bool isGoodMiddle(const Point3& point) const {
        return midPointDeviation(start.point, point, end.point) > mesherParameters().midPointDistortionLimit;
    }
    bool isAcceptable() const {
        const double squaredSag = start.point.midpoint(end.point).squaredDistance(middle.point);
        return squaredSag < square(getMesherParameter(Parameter::ChordalTolerance)) && isGoodMiddle(middle.point);
    }
};

constexpr int kPendingChunk = 20;
constexpr int kPendingGrowthPercent = 50;

/// Finds the pieces of one span.
class CurveDivider {
public:
    CurveDivider(const Curve& curve, const MeasuredSpan& measured) : curve_(curve), measured_(measured) {}

    /// Starts from `count` equal pieces between the points at the two ends of the range. `pieces` come in order.
    Status divide(const Point3& first, const Point3& last, int count, std::vector<CurveSampleSpan>& pieces) {
        TS_TRY(pushEqualPieces(first, last, count));
        int halves = 0;
        while (!pending_.isEmpty()) {
            TS_TRY(checkCancel());
            CurveSampleSpan piece = pending_.pop();
            if (piece.start.point == piece.end.point)
                return fail();
            if (!piece.isAcceptable() && piece.balance(piece.middle.point) < kBalanceLimit)
                TS_TRY(recentre(piece));
            if (piece.isAcceptable()) {
                pieces.push_back(piece);
                continue;
            }
            halves += 2;
            if (halves > kMaxHalvesPerPiece * count)
                return fail();
            TS_TRY(push(piece.start, piece.middle));
            TS_TRY(push(piece.middle, piece.end));
        }
        // The stack gives the pieces from the far end.
        std::ranges::reverse(pieces);
        return Status::Ok;
    }

private:
    Status sampleAt(const CurveSample& from, double fraction, CurveSample& sample) const {
        sample.fraction = fraction;
        TS_TRY(searchCurveParameter(curve_, measured_, {from.fraction, from.t}, fraction, sample.t));
        return curve_.evaluate(sample.t, sample.point);
    }

    Status push(const CurveSample& start, const CurveSample& end) {
        CurveSample middle;
        TS_TRY(sampleAt(start, 0.5 * (start.fraction + end.fraction), middle));
        pending_.push({start, end, middle});
        return Status::Ok;
    }

    Status pushEqualPieces(const Point3& first, const Point3& last, int count) {
        CurveSample start{{measured_.range.min, first}, 0.0};
        for (int i = 1; i <= count; ++i) {
            TS_TRY(checkCancel());
            CurveSample end{{measured_.range.max, last}, 1.0};
            if (i < count)
                TS_TRY(sampleAt(start, static_cast<double>(i) / count, end));
            TS_TRY(push(start, end));
            start = end;
        }
        return Status::Ok;
    }

    /// Moves the middle to a point equally far from both ends, if that makes a good mid-side point.
    Status recentre(CurveSampleSpan& piece) const {
        CurvePoint candidate;
        TS_TRY(projectMirroredMiddle(piece, candidate));
        TS_TRY(bisectUntilBalanced(piece, candidate));
        if (piece.balance(candidate.point) <= kBalanceLimit || !piece.isGoodMiddle(candidate.point))
            return Status::Ok;
        double length = 0.0;
        TS_TRY(curve_.lengthBetween(piece.start.t, candidate.t, length));
        piece.middle = {candidate, piece.start.fraction + length / measured_.length};
        return Status::Ok;
    }

    /// The first guess lies as far to one side of the chord's centre as the middle lies to the other.
    Status projectMirroredMiddle(const CurveSampleSpan& piece, CurvePoint& candidate) const {
        const auto& [start, end, middle] = piece;
        const double toStart = start.point.distance(middle.point);
        const double startWeight = toStart / (toStart + end.point.distance(middle.point));
        const double guess = startWeight * start.t + (1.0 - startWeight) * end.t;
        TS_TRY(curve_.project(start.point.combine(startWeight, end.point, 1.0 - startWeight), guess, candidate));
        // The projection may fall on an end, or on another stretch of the curve that passes close by.
        if (piece.balance(candidate.point) == 0.0 || !Interval{start.t, end.t}.contains(candidate.t)) {
            candidate.t = guess;
            TS_TRY(curve_.evaluate(guess, candidate.point));
        }
        return Status::Ok;
    }

    Status bisectUntilBalanced(const CurveSampleSpan& piece, CurvePoint& candidate) const {
        Interval bracket{piece.start.t, piece.end.t};
        for (int i = 0; i < kMaxBisections && piece.balance(candidate.point) < kBalanceLimit; ++i) {
            const bool nearStart =
                candidate.point.squaredDistance(piece.start.point) <= candidate.point.squaredDistance(piece.end.point);
            (nearStart ? bracket.min : bracket.max) = candidate.t;
            candidate.t = bracket.middle();
            TS_TRY(curve_.evaluate(candidate.t, candidate.point));
        }
        return Status::Ok;
    }

    const Curve& curve_;
    const MeasuredSpan measured_;
    /// Spans still to be split; a curve seldom needs more than a few dozen at once.
    GenStack<CurveSampleSpan> pending_{kPendingChunk, kPendingGrowthPercent};
};

Status measureSpan(const CurveSpan& span, MeasuredSpan& measured) {
    const Interval whole = span.curve.range();
    // Rounded to a float, the parameter of an end may lie just outside the range.
    const double a = whole.clamp(span.start.place.t);
    const double b = whole.clamp(span.end.place.t);
    const Interval range = a == b && span.curve.isClosed() ? whole : Interval{std::min(a, b), std::max(a, b)};
    measured = {range, 0.0, kNegligible * range.span()};
    const auto parameterAt = [&](int i) { return range.clamp(range.min + range.span() * i / kLengthIntervals); };
    for (int i = 0; i < kLengthIntervals; ++i) {
        double length = 0.0;
        TS_TRY(span.curve.lengthBetween(parameterAt(i), parameterAt(i + 1), length));
        measured.length += length;
    }
    return std::isfinite(measured.length) ? Status::Ok : fail();
}

} // namespace

Status meshGeneralCurve(const CurveSpan& span) {
    MeasuredSpan measured;
    TS_TRY(measureSpan(span, measured));
    if (measured.length < kNegligible * getMesherParameter(Parameter::ElementSize))
        return appendStraightEdge(span, *span.start.node, *span.end.node);

    int count = nearestSegmentCount(span.edge, measured.length);
    if (span.isLoop())
        count = std::max(count, getMesherIntParameter(IntParameter::MinCircleSegments));
    TS_TRY(avoidDoubleEdge(span, measured.length, count));

    const bool backward = span.start.place.t > span.end.place.t;
    const SpanEnd& lower = backward ? span.end : span.start;
    const SpanEnd& upper = backward ? span.start : span.end;
    std::vector<CurveSampleSpan> pieces;
    TS_TRY(CurveDivider(span.curve, measured).divide(lower.place.point, upper.place.point, count, pieces));

    std::vector<CurvedSegment> segments;
    segments.reserve(pieces.size());
    for (const CurveSampleSpan& piece : pieces)
        segments.push_back({piece.middle, backward ? piece.start : piece.end});
    if (backward)
        std::ranges::reverse(segments);
    TS_TRY(buildCurvedChain(span, segments));
    return Status::Ok;
}

} // namespace tessara::mesher
