/*
 * Gives the engine a type, an evaluator and, for circles and splines, a description of each vertex
 * or edge. An edge is tried as a circle, then as a clamped spline, and otherwise goes out as a
 * line or other curve. CurveGeom evaluates them all over [0, 1] and maps that onto the kernel's
 * own range. Its lengths and projections rest on a table of stations along the curve, built once
 * on first need: lengths add a short remainder to a station's, and projections start Newton's
 * iteration from the stations nearest the target.
 */
#include "host/model/kernel/clamped_spline.h"
#include "host/model/kernel/coordinates.h"
#include "host/model/kernel/entity_geometry.h"
#include "host/model/kernel/nurbs_data.h"

#include <GeomAdaptor_Curve.hxx>
#include <array>

namespace tessara::host {
namespace {

class PointGeom final : public QelPointGeom {
public:
    explicit PointGeom(const gp_Pnt& point) : position_(toXyz(point)) {}
    Xyz position() const override { return position_; }

private:
    Xyz position_;
};

class CircleData final : public QelCircleData {
public:
    CircleData(const gp_Circ& circle, const gp_Pnt& start) : circle_(circle), start_(start) {}

    Xyz centre() const override { return toXyz(circle_.Location()); }
    double radius() const override { return circle_.Radius(); }
    Xyz normal() const override { return toXyz(circle_.Axis().Direction()); }
    Xyz startPoint() const override { return toXyz(start_); }

private:
    gp_Circ circle_;
    gp_Pnt start_;
};

/// A piece of any kernel curve, with its parameter mapped to [0, 1].
class CurveGeom final : public QelCurveGeom {
public:
    CurveGeom(const Handle(Geom_Curve) & curve, const Span& range) : curve_(curve), span_(range) {}

    Range range() const override { return {kWhole.first, kWhole.last}; }
    Xyz point(double t) const override { return toXyz(pointAt(t)); }
    // Signed: negative when tb comes before ta.
    double length(double ta, double tb) const override { return lengthTo(tb) - lengthTo(ta); }

    Projection project(const Xyz& target, double guess) const override {
        const gp_Pnt goal = toPoint(target);
        const std::vector<Station>& all = stations();
        // Scaled by the curve's length, so that a tie means the same on small and large parts:
        // 1e-10 on a curve 100 long.
        const double slack = kConverged * all.back().length;
        double best = guess;
        double least = HUGE_VAL;
        const auto consider = [&](double t) {
            // A later candidate must win by more than the slack, so among equals the first one
            // considered stays.
            if (const double distance = pointAt(t).Distance(goal); distance < least - slack) {
                best = t;
                least = distance;
            }
        };
        // The guess goes first and keeps a tie, so that it chooses between the two ends of a closed curve.
        if (kWhole.contains(guess)) {
            const double reach = 1.0 / double(all.size());
            consider(nearestWithin(goal, {kWhole.clamp(guess - reach), kWhole.clamp(guess + reach)}, guess));
        }
        // Refines around each station that is no farther from the goal than its neighbours, as a
        // curve can have several local minima. An end station is compared with itself on its open
        // side. The search stops once the goal is met within the slack.
        for (std::size_t i = 0; i < all.size() && least > slack; ++i) {
            const Station &before = all[i > 0 ? i - 1 : i], &here = all[i],
                          &after = all[std::min(i + 1, all.size() - 1)];
            const double distance = here.point.SquareDistance(goal);
            if (distance <= before.point.SquareDistance(goal) && distance <= after.point.SquareDistance(goal))
                consider(nearestWithin(goal, {before.t, after.t}, here.t));
        }
        return {best, point(best)};
    }

private:
    /// Between two stations the curve is smooth and turns little.
    struct Station {
        double t;
        gp_Pnt point;
        double length; ///< From the start.
    };

    static constexpr Span kWhole{0, 1};
    static constexpr double kConverged = 1e-12;

    gp_Pnt pointAt(double t) const { return curve_.Value(span_.at(t)); }

    /// Made on first use: the engine evaluates most curves by itself.
    const std::vector<Station>& stations() const {
        if (!stations_.empty())
            return stations_;
        // Knots inside the span become breaks, because the curve may be less smooth there and the
        // quadrature needs smooth pieces. They go in before the final 1, which keeps the list
        // sorted: for a span from 2 to 6, knot 3 gives 0.25.
        std::vector<double> breaks{0, 1};
        if (curve_.GetType() == GeomAbs_BSplineCurve)
            for (const double knot : curve_.BSpline()->Knots())
                if (span_.first < knot && knot < span_.last)
                    breaks.insert(breaks.end() - 1, (knot - span_.first) / span_.width());

        constexpr int kFewestIntervals = 32, kFewestPerKnotSpan = 4;
        // Without inner knots there are 32 parts; with ten knot spans, 32 / 10 gives 3, so the
        // minimum of 4 applies and makes 40 in all. A line needs just its two ends.
        const int parts = curve_.GetType() == GeomAbs_Line
                              ? 1
                              : std::max(kFewestPerKnotSpan, kFewestIntervals / int(breaks.size() - 1));
        stations_.push_back({0, pointAt(0), 0});
        for (std::size_t i = 1; i < breaks.size(); ++i)
            for (int part = 1; part <= parts; ++part) {
                const double t = std::lerp(breaks[i - 1], breaks[i], double(part) / parts);
                stations_.push_back({t, pointAt(t), stations_.back().length + smoothLength({stations_.back().t, t})});
            }
        return stations_;
    }

    /// Eight-point Gauss-Legendre.
    double smoothLength(const Span& piece) const {
        static constexpr std::array<std::array<double, 2>, 4> kNodesAndWeights{
            {{0.1834346424956498, 0.3626837833783620},
             {0.5255324099163290, 0.3137066458778873},
             {0.7966664774136267, 0.2223810344533745},
             {0.9602898564975363, 0.1012285362903763}}};
        double sum = 0;
        gp_Pnt position;
        gp_Vec tangent;
        for (const auto& [node, weight] : kNodesAndWeights)
            for (const double side : {-node, node}) {
                curve_.D1(span_.at(piece.at((1 + side) / 2)), position, tangent);
                sum += weight * tangent.Magnitude();
            }
        // The tangent is taken by the kernel's parameter, hence both widths; the 2 is the length
        // of the rule's interval from -1 to 1. At unit speed over a span of 10, half the curve
        // gives 2 * 0.5 * 10 / 2 = 5.
        return sum * piece.width() * span_.width() / 2;
    }

    double lengthTo(double t) const {
        const auto after = std::ranges::upper_bound(stations(), t, {}, &Station::t);
        // The last station not after t, or the first one when t lies before them all.
        const Station& from = after == stations_.begin() ? *after : after[-1];
        return from.t == t ? from.length : from.length + smoothLength({from.t, t});
    }

    /// Newton's iteration on the slope of the distance, kept inside a shrinking bracket.
    double nearestWithin(const gp_Pnt& goal, Span bracket, double t) const {
        constexpr int kMostSteps = 60;
        for (int steps = 0; steps < kMostSteps && bracket.width() > kConverged; ++steps) {
            gp_Pnt position;
            gp_Vec first, second;
            curve_.D2(span_.at(t), position, first, second);
            const gp_Vec away(goal, position);
            // Half the first and second derivatives of the squared distance. The span's width in
            // `bend` turns the Newton step into one in [0, 1]. A positive slope means that the
            // distance grows with t, so the minimum is sought before it.
            const double slope = away * first, bend = (first * first + away * second) * span_.width();
            (slope > 0 ? bracket.last : bracket.first) = t;
            // Where the distance does not curve upwards, Newton could head for a maximum; the
            // infinite value falls outside the bracket and forces a bisection.
            const double newton = bend > 0 ? t - slope / bend : HUGE_VAL;
            // t has just become an end of the bracket, so even a tiny step can leave it; hence the
            // clamp.
            if (std::abs(newton - t) <= kConverged)
                return bracket.clamp(newton);
            t = bracket.contains(newton) ? newton : bracket.middle();
        }
        return t;
    }

    GeomAdaptor_Curve curve_;
    Span span_;
    // Empty until stations() fills it, so even const calls may write here.
    mutable std::vector<Station> stations_;
};

} // namespace

EntityGeometry geometryOf(const gp_Pnt& vertex) {
    return {GeomType::Point, std::make_unique<PointGeom>(vertex), nullptr};
}

EntityGeometry geometryOf(const Boundary::Edge& edge) {
    // Comes first, so a circle is never handed over as a spline. The start point tells where on
    // the circle the edge begins.
    if (const std::optional<gp_Circ> circle = edge.circle())
        return {GeomType::Circle, std::make_unique<CurveGeom>(edge.curve, edge.range),
                std::make_unique<CircleData>(*circle, edge.pointAt(0))};
    // The evaluator takes the recast spline and not the edge's curve, so that it shares its
    // parameter with the NURBS description.
    if (const Handle(Geom_BSplineCurve) spline = clampedSpline(edge.curve, edge.range))
        return {GeomType::NurbsCurve, std::make_unique<CurveGeom>(spline, Span{0, 1}),
                nurbsData(*spline, edge.isClosed())};
    return {edge.isLine() ? GeomType::Line : GeomType::OtherCurve, std::make_unique<CurveGeom>(edge.curve, edge.range),
            nullptr};
}

} // namespace tessara::host
