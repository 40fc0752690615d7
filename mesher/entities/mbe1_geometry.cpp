// The shape of an edge, and keeping all around it current when that changes.

#include "mesher/attributes/parameters.h"
#include "mesher/entities/mbe3.h"
#include "mesher/entities/mid_point.h"

namespace tessara::mesher {

namespace {

/// The part of its distance from the middle of the chord that a mid-side point gives up when it relaxes.
constexpr double kRelaxation = 0.25;
/// How far on the other side of the chord the search starts again for a point that has crossed it.
constexpr double kReflection = 1.5;

/// The normal of the triangle that the edge's point makes with its ends.
Vector3 bendNormal(const MBE1& edge, const Point3& mid) {
    const auto [a, b] = edge.getEndPositions();
    return (a - mid).cross(b - mid);
}

/// A point that has crossed the chord has, as a rule, found the far side of the geometry; project it from the near one.
Status keepSideOfChord(const MBE1& edge, MBPoint& mid, GeomPoint& record, const Vector3& oldNormal) {
    const double zero = getMesherParameter(Parameter::DegeneracyTolerance);
    const Vector3 newNormal = bendNormal(edge, mid.position());
    if (oldNormal.squaredLength() <= zero || newNormal.squaredLength() <= zero || oldNormal.dot(newNormal) >= 0.0)
        return Status::Ok;
    const Point3 centre = edge.getChordMidPoint();
    Point3 projected;
    TS_TRY(mid.projectRecord(record.getTopoid(), centre + (centre - mid.position()) * kReflection, record, projected,
                             Move::OntoGeometry));
    return Status::Ok;
}

} // namespace

double MBE1::getMidPointDistortion() const {
    return flags_.straight ? 1.0 : midPointDeviation(ends_[0]->getPosition(), getMidPoint(), ends_[1]->getPosition());
}

double MBE1::sortMetric() const {
    return getLength() * getMidPointDistortion() * (isNearCrease() ? 0.5 : 1.0);
}

Status MBE1::getEndDirection(int end, Vector3& direction) const {
    const auto [from, to] = getOrderedMBE0s(end == 0);
    direction = to->getPosition() - from->getPosition();
    return direction.normalize() ? Status::Ok : fail("MBE1", 6, " Zero length mid vector ");
}

Status MBE1::getMidPointTangent(bool reversed, MidPointTangent& tangent) const {
    const auto [from, to] = getOrderedMBE0s(!reversed);
    tangent.point = isStraight() ? nullptr : midPoint_.get();
    tangent.position = getMidPoint();
    if (tangent.point) {
        Vector3 arriving = tangent.position - from->getPosition();
        Vector3 leaving = to->getPosition() - tangent.position;
        if (!arriving.normalize() || !leaving.normalize())
            return fail();
        tangent.direction = arriving + leaving;
    } else {
        tangent.direction = to->getPosition() - from->getPosition();
    }
    return tangent.direction.normalize() ? Status::Ok : fail();
}

MBPoint& MBE1::createMidPoint() {
    midPoint_ = std::make_unique<MBPoint>();
    return *midPoint_;
}

void MBE1::computeLength() {
    if (midPoint_)
        length_ = ends_[0]->getPosition().distance(midPoint_->position()) +
                  ends_[1]->getPosition().distance(midPoint_->position());
    else
        length_ = getChordLength();
}

void MBE1::buildBox() {
    box_.setEmpty();
    for (const MBE0* end : ends_)
        box_.extend(end->getPosition());
    if (!isStraight() && midPoint_)
        box_.extend(midPoint_->position());
    box_.inflateRelative(kEntityBoxMargin);
}

Status MBE1::updateGeometry() {
    if (flags_.straight && midPoint_)
        midPoint_->forcePosition(getChordMidPoint());
    computeLength();
    TS_TRY(notify(MBEEvent::BeforeMove));
    buildBox();
    TS_TRY(notify(MBEEvent::AfterMove));
    clearMarksAround();
    if (entityModes.updateFaces)
        TS_TRY(refreshFaces());
    if (entityModes.updateTets && tetCount_ > 0)
        TS_TRY(refreshTets());
    return Status::Ok;
}

Status MBE1::refreshFaces() {
    for (MBE2* face : faces_) {
        face->updateQuality();
        TS_TRY(face->refreshAfterMove());
    }
    return Status::Ok;
}

// A bad metric fails the update only at the end, so that no tetrahedron is left with that of its old shape.
Status MBE1::refreshTets() {
    bool allValid = true;
    for (MBE3* tet : getMBE3List()) {
        if (tet->updateShapeMetric() != Status::Ok)
            allValid = false;
        TS_TRY(tet->refreshAfterMove());
    }
    return allValid ? Status::Ok : fail();
}

Status MBE1::refreshMidPoint() {
    if (flags_.straight)
        return Status::Ok;
    setStraight(true);
    if (midPoint_)
        TS_TRY(updateGeometry());
    return Status::Ok;
}

Status MBE1::relaxMidPoint() {
    if (flags_.straight || !midPoint_) {
        setStraight(true);
        return Status::Ok;
    }
    midPoint_->forcePosition(midPoint_->position().combine(1.0 - kRelaxation, getChordMidPoint(), kRelaxation));
    midPoint_->invalidateParameters();
    TS_TRY(updateGeometry());
    return Status::Ok;
}

Status MBE1::relaxUntilAcceptable() {
    // Enough to bring any mid-side point to the middle of its chord, to the last digit.
    constexpr int kMaxRelaxations = 128;
    for (int step = 0; getMidPointDistortion() < mesherParameters().midPointDistortionLimit; ++step) {
        if (step == kMaxRelaxations)
            return fail();
        TS_TRY(relaxMidPoint());
    }
    return Status::Ok;
}

Status MBE1::setMidPointOnSurface(const Point3& position, Topoid topoid, const Uv& uv) {
    if (midPoint_) {
        midPoint_->setPosition(position);
        if (GeomPoint* record = midPoint_->findGeomPoint(topoid))
            record->setUV(uv);
        else
            midPoint_->addSurfaceGeomPoint(topoid, uv);
    } else {
        createMidPoint().resetOnSurface(position, topoid, uv);
        setStraight(false);
    }
    TS_TRY(updateGeometry());
    return Status::Ok;
}

Status MBE1::moveMidPoint(const GeomPoint& record, const Point3& position) {
    if (!midPoint_ || isStraight())
        return Status::Ok;
    GeomPoint* own = midPoint_->findGeomPoint(record.getTopoid());
    if (!own)
        return fail();
    own->setOnGeometry(record.isOnGeometry());
    own->setParametersValid(record.hasValidParameters());
    own->setUV(record.getUV());

    const Vector3 oldNormal = bendNormal(*this, midPoint_->position());
    midPoint_->setMovable(true);
    midPoint_->setPosition(position);
    TS_TRY(keepSideOfChord(*this, *midPoint_, *own, oldNormal));
    return Status::Ok;
}

Status MBE1::refitMidPoint() {
    if (!midPoint_ || isStraight())
        return Status::Ok;
    GeomPoint* prime = midPoint_->getPrimeGeomPoint();
    if (!prime)
        return fail();
    const Vector3 oldNormal = bendNormal(*this, midPoint_->position());
    TS_TRY(makeMidMBPointBetween(prime->getTopoid(), *ends_[0], *ends_[1], *midPoint_));
    TS_TRY(keepSideOfChord(*this, *midPoint_, *prime, oldNormal));
    return Status::Ok;
}

} // namespace tessara::mesher
