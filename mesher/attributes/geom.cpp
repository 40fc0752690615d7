/*
 * Keeps at most one kind of geometry by having each setter clear all three pointers before it
 * stores its own.
 */
#include "mesher/attributes/geom.h"

#include "mesher/attributes/mb_point.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/surface.h"

namespace tessara::mesher {

Geom::Geom() = default;
// Defined here, where the held classes are complete, as the unique pointers need in order to
// delete them.
Geom::~Geom() = default;

Geom::Geom(const Geom& other)
    : point_(other.point_ ? std::make_unique<MBPoint>(*other.point_) : nullptr),
      curve_(other.curve_ ? other.curve_->clone() : nullptr),
      surface_(other.surface_ ? other.surface_->clone() : nullptr) {}

Geom& Geom::operator=(const Geom& other) {
    // All cloning happens before the swaps, so an exception leaves this object unchanged, and
    // self-assignment works too.
    Geom copy(other);
    point_.swap(copy.point_);
    curve_.swap(copy.curve_);
    surface_.swap(copy.surface_);
    return *this;
}

Status Geom::setPoint(std::unique_ptr<MBPoint> point) {
    // Tested before the clearing, so a null argument fails and what was held stays.
    if (!point)
        return fail();
    clear();
    point_ = std::move(point);
    return Status::Ok;
}

Status Geom::setCurve(std::unique_ptr<Curve> curve) {
    if (!curve)
        return fail();
    clear();
    curve_ = std::move(curve);
    return Status::Ok;
}

Status Geom::setSurface(std::unique_ptr<Surface> surface) {
    if (!surface)
        return fail();
    clear();
    surface_ = std::move(surface);
    return Status::Ok;
}

const Point3* Geom::pointPosition() const {
    return point_ ? &point_->position() : nullptr;
}

void Geom::clear() {
    point_.reset();
    curve_.reset();
    surface_.reset();
}

} // namespace tessara::mesher
