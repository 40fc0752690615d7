// The descriptions that go with the entities of a hand-made host model: each answers what it was given.
#pragma once

#include "interfaces/host_geometry.h"

#include <vector>

namespace tessara::testing {

// Holds four values and hands them back unaltered: the normal is not scaled to unit length, and
// the start point is not tested against centre and radius. A model that needs them to agree must
// pass matching numbers, such as centre (0, 0, 0), radius 2, normal (0, 0, 1) and start point (2,
// 0, 0).
class FakeCircleData final : public QelCircleData {
public:
    FakeCircleData(Xyz centre, double radius, Xyz normal, Xyz startPoint)
        : centre_(centre), radius_(radius), normal_(normal), startPoint_(startPoint) {}
    Xyz centre() const override { return centre_; }
    double radius() const override { return radius_; }
    Xyz normal() const override { return normal_; }
    Xyz startPoint() const override { return startPoint_; }

private:
    Xyz centre_;
    double radius_;
    Xyz normal_;
    Xyz startPoint_;
};

// The normal comes back with the length it was given, so a test can also describe a plane with an
// unscaled one.
class FakePlaneData final : public QelPlaneData {
public:
    FakePlaneData(Xyz origin, Xyz normal) : origin_(origin), normal_(normal) {}
    Xyz origin() const override { return origin_; }
    Xyz normal() const override { return normal_; }

private:
    Xyz origin_;
    Xyz normal_;
};

class FakeCylinderData final : public QelCylinderData {
public:
    FakeCylinderData(Xyz axisPoint, Xyz axis, double radius) : axisPoint_(axisPoint), axis_(axis), radius_(radius) {}
    Xyz axisPoint() const override { return axisPoint_; }
    Xyz axis() const override { return axis_; }
    double radius() const override { return radius_; }

private:
    Xyz axisPoint_;
    Xyz axis_;
    double radius_;
};

class FakeConeData final : public QelConeData {
public:
    FakeConeData(Xyz axisPoint, Xyz axis, double radius, double slopeNumerator, double slopeDenominator)
        : axisPoint_(axisPoint), axis_(axis), radius_(radius), slopeNumerator_(slopeNumerator),
          slopeDenominator_(slopeDenominator) {}
    Xyz axisPoint() const override { return axisPoint_; }
    Xyz axis() const override { return axis_; }
    double radius() const override { return radius_; }
    // The slope stays two numbers and is not divided here: 1 and 2 come back as 1 and 2, and a
    // zero denominator passes through as well.
    double slopeNumerator() const override { return slopeNumerator_; }
    double slopeDenominator() const override { return slopeDenominator_; }

private:
    Xyz axisPoint_;
    Xyz axis_;
    double radius_;
    double slopeNumerator_;
    double slopeDenominator_;
};

class FakeSphereData final : public QelSphereData {
public:
    FakeSphereData(Xyz centre, double radius) : centre_(centre), radius_(radius) {}
    Xyz centre() const override { return centre_; }
    double radius() const override { return radius_; }

private:
    Xyz centre_;
    double radius_;
};

class FakeTorusData final : public QelTorusData {
public:
    // Two doubles in a row, major radius first: a swapped pair compiles, and neither value is
    // tested.
    FakeTorusData(Xyz centre, Xyz axis, double majorRadius, double minorRadius)
        : centre_(centre), axis_(axis), majorRadius_(majorRadius), minorRadius_(minorRadius) {}
    Xyz centre() const override { return centre_; }
    Xyz axis() const override { return axis_; }
    double majorRadius() const override { return majorRadius_; }
    double minorRadius() const override { return minorRadius_; }

private:
    Xyz centre_;
    Xyz axis_;
    double majorRadius_;
    double minorRadius_;
};

// Filled by assigning the public fields after default construction, as a type with virtual
// functions cannot be an aggregate. Nothing is cached, so a changed field shows in the next call.
struct FakeNurbsCurveData final : QelNurbsCurveData {
    Flags curveFlags() const override { return flags; }
    // The order must follow the members of Arrays. Weights and knots have the same type, so
    // swapping them would compile.
    Arrays curveArrays() const override { return {degree, points, weights, knots}; }
    double knotTolerance() const override { return tolerance; }

    Flags flags;
    int degree = 0;
    std::vector<Xyz> points;
    std::vector<double> weights;
    std::vector<double> knots;
    double tolerance = 1e-9;
};

struct FakeNurbsSurfData final : QelNurbsSurfData {
    Flags surfaceFlags() const override { return flags; }
    Arrays surfaceArrays() const override {
        // Four ints in a row, then three vectors of doubles around which the compiler cannot catch
        // a wrong order either.
        return {countU, countV, degreeU, degreeV, points, weights, knotsU, knotsV};
    }
    // One field serves both entries, so the two tolerances cannot differ in this fake.
    Tolerance surfaceTolerance() const override { return {tolerance, tolerance}; }

    Flags flags;
    // The counts are not derived from `points`: a net of 3 by 2 needs 3, 2 and six points, set
    // separately.
    int countU = 0;
    int countV = 0;
    int degreeU = 0;
    int degreeV = 0;
    std::vector<Xyz> points;
    std::vector<double> weights;
    std::vector<double> knotsU;
    std::vector<double> knotsV;
    double tolerance = 1e-9;
};

} // namespace tessara::testing
