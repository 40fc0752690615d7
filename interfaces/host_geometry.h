#pragma once

// The geometry behind the entities of the host's model. Lengths are in the drawing's units.
// All objects stay the host's and live until the mesher's Term.

#include "interfaces/xyz.h"

#include <span>

namespace tessara {

enum class GeomType {
    Point = 1,
    Line = 2,
    /// A full circle or an arc; the entity's closure tells which.
    Circle = 3,
    /// What the mesher's own arc answers. A host never gives it.
    Arc = 4,
    OtherCurve = 5,
    OtherCurve2 = 6,
    Plane = 7,
    Cylinder = 8,
    OtherSurface = 9,
    Cone = 10,
    Sphere = 12,
    Torus = 13,
    OtherSurface2 = 14,
    None = 15,
    NurbsSurface = 16,
    NurbsCurve = 17,
};

/// The guess of a projection that has none.
inline constexpr double kNoStart = -9999.0;

struct Uv {
    double u = 0.0;
    double v = 0.0;
};

/// What `QelEntity::geometry` hands out; the entity's dimension tells which of the three kinds it is.
class QelGeometry {
public:
    virtual ~QelGeometry() = default;
};

class QelPointGeom : public QelGeometry {
public:
    virtual Xyz position() const = 0;
};

class QelCurveGeom : public QelGeometry {
public:
    struct Range {
        double t0;
        double t1;
    };
    struct Projection {
        double t;
        Xyz point;
    };

    /// Increasing.
    virtual Range range() const = 0;
    virtual Xyz point(double t) const = 0;
    virtual Projection project(const Xyz& target, double guess) const = 0;
    /// The arc length from `ta` to `tb`, not negative for ta <= tb.
    virtual double length(double ta, double tb) const = 0;
};

class QelSurfaceGeom : public QelGeometry {
public:
    /// An unbounded side reads as HUGE_VAL.
    struct ParameterBox {
        double uMin;
        double vMin;
        double uMax;
        double vMax;
    };
    struct Projection {
        Uv uv;
        Xyz point;
    };

    virtual ParameterBox parameterBox() const = 0;
    virtual Xyz point(double u, double v) const = 0;
    /// The normal of the surface, not of the face; never zero.
    virtual Xyz normal(double u, double v) const = 0;
    /// The nearest point, from any guess.
    virtual Projection project(const Xyz& target, Uv guess) const = 0;
};

/// What `QelEntity::analyticData` hands out; the entity's `GeomType` tells which description it is.
class QelAnalyticData {
public:
    virtual ~QelAnalyticData() = default;
};

/// The circle turns counter-clockwise about its normal.
class QelCircleData : public QelAnalyticData {
public:
    virtual Xyz centre() const = 0;
    virtual double radius() const = 0;
    virtual Xyz normal() const = 0;
    virtual Xyz startPoint() const = 0;
};

class QelPlaneData : public QelAnalyticData {
public:
    virtual Xyz origin() const = 0;
    virtual Xyz normal() const = 0;
};

class QelCylinderData : public QelAnalyticData {
public:
    virtual Xyz axisPoint() const = 0;
    virtual Xyz axis() const = 0;
    /// The radius at the axis point.
    virtual double radius() const = 0;
};

/// The axis points from the apex to the opening; the slope is sine over cosine of the half-angle.
class QelConeData : public QelCylinderData {
public:
    virtual double slopeNumerator() const = 0;
    virtual double slopeDenominator() const = 0;
};

class QelSphereData : public QelAnalyticData {
public:
    virtual Xyz centre() const = 0;
    virtual double radius() const = 0;
};

class QelTorusData : public QelAnalyticData {
public:
    virtual Xyz centre() const = 0;
    virtual Xyz axis() const = 0;
    virtual double majorRadius() const = 0;
    virtual double minorRadius() const = 0;
};

/// Control points are not weighted; knots are written out with their multiplicities.
class QelNurbsCurveData : public QelAnalyticData {
public:
    struct Flags {
        bool rational = false;
        bool closed = false;
        bool periodic = false;
    };
    struct Arrays {
        int degree = 0;
        std::span<const Xyz> points;
        std::span<const double> weights;
        std::span<const double> knots;
    };

    virtual Flags curveFlags() const = 0;
    virtual Arrays curveArrays() const = 0;
    /// Above 0 and below every gap between knots.
    virtual double knotTolerance() const = 0;
};

class QelNurbsSurfData : public QelAnalyticData {
public:
    /// The side code of a direction in which no side collapses to a point.
    static constexpr int kNoCollapsedSide = 3;

    struct Flags {
        bool rationalU = false;
        bool rationalV = false;
        bool closedU = false;
        bool closedV = false;
        /// The knots of that direction are periodic and have to be clamped.
        bool clampU = false;
        bool clampV = false;
        int sideCodeV = kNoCollapsedSide;
        int sideCodeU = kNoCollapsedSide;
    };
    /// Point (i, j) and its weight stand at i * countV + j.
    struct Arrays {
        int countU = 0;
        int countV = 0;
        int degreeU = 0;
        int degreeV = 0;
        std::span<const Xyz> points;
        std::span<const double> weights;
        std::span<const double> knotsU;
        std::span<const double> knotsV;
    };
    /// Above 0 and below every gap between knots of that direction.
    struct Tolerance {
        double u;
        double v;
    };

    virtual Flags surfaceFlags() const = 0;
    virtual Arrays surfaceArrays() const = 0;
    virtual Tolerance surfaceTolerance() const = 0;
};

} // namespace tessara
