#pragma once

#include "interfaces/archive.h"
#include "interfaces/console.h"
#include "interfaces/host_model.h"
#include "mesher/foundation/box.h"
#include "mesher/foundation/status.h"
#include "mesher/geometry/parameters.h"

#include <memory>

namespace tessara::mesher {

/// Arcs and full circles share `Circle`; both are a `CircularCurve`.
enum class CurveKind { HostEvaluated = 1, Line = 2, Circle = 3, Nurbs = 13 };

/// The geometry of one host edge. After `init` the parameter of every curve, whatever its `sense`, increases from the
/// edge's start vertex to its end vertex. A parameter means something only to the curve that gave it.
class Curve {
public:
    virtual bool save(TSArchive& archive) const;
    virtual bool restore(TSArchive& archive, int version);
    /// Prints the class names; gives the result of the last print.
    virtual int list(PrintFunction print) const;
    virtual ~Curve() = default;

    /// The arc length from `ta` to `tb`, for `ta <= tb`.
    virtual Status lengthBetween(double ta, double tb, double& length) const = 0;
    virtual double length() const = 0;
    /// Takes the geometry of `edge`, which must outlive the curve.
    virtual Status init(const QelEntity& edge) = 0;
    virtual Interval range() const = 0;
    virtual Status evaluate(double t, Point3& point) const = 0;
    /// The curve point nearest to `target`. `guess` is a hint, or `noStartParameter`.
    virtual Status project(const Point3& target, double guess, CurvePoint& nearest) const = 0;
    virtual CurveKind kind() const = 0;
    /// The box of a few sample points, which need not hold the whole curve.
    virtual Box box() const = 0;
    /// A whole copy, of the same class and with the same sense.
    virtual std::unique_ptr<Curve> clone() const = 0;

    /// Whether both ends of the range give the same point.
    bool isClosed() const { return closed_; }
    /// False when the host's curve runs against the edge. The curve's own parameter already makes up for that.
    bool sense() const { return sense_; }
    void copyFlags(const Curve& other);

protected:
    Curve() = default;
    Curve(const Curve&) = default;
    Curve& operator=(const Curve&) = default;

    void markClosed() { closed_ = true; }
    void setSense(bool sense) { sense_ = sense; }

private:
    bool closed_ = false;
    bool sense_ = true;
};

} // namespace tessara::mesher
