#pragma once

#include "mesher/foundation/status.h"
#include "mesher/foundation/vector3.h"

#include <memory>

namespace tessara::mesher {

class Curve;
class MBPoint;
class Surface;

/// Owns the mesher's geometry of one host entity: a vertex's point, an edge's curve, a face's surface, or nothing.
/// A copy holds an object of its own, of the same class and with the same shape and sense.
class Geom {
public:
    Geom();
    Geom(const Geom& other);
    Geom& operator=(const Geom& other);
    ~Geom();

    /// Each replaces whatever was held, and fails on null.
    Status setPoint(std::unique_ptr<MBPoint> point);
    Status setCurve(std::unique_ptr<Curve> curve);
    Status setSurface(std::unique_ptr<Surface> surface);

    bool isPoint() const { return point_ != nullptr; }
    bool isCurve() const { return curve_ != nullptr; }
    bool isSurface() const { return surface_ != nullptr; }
    bool isNone() const { return !isPoint() && !isCurve() && !isSurface(); }

    /// Each is null when something else is held.
    MBPoint* getPoint() const { return point_.get(); }
    Curve* getCurve() const { return curve_.get(); }
    Surface* getSurface() const { return surface_.get(); }
    const Point3* pointPosition() const;

private:
    void clear();

    // At most one is set.
    std::unique_ptr<MBPoint> point_;
    std::unique_ptr<Curve> curve_;
    std::unique_ptr<Surface> surface_;
};

} // namespace tessara::mesher
