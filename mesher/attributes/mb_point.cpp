/*
 * Keeps a mesh point's position, flags and singly linked list of GeomPoint records consistent
 * while the point is created, copied, moved or averaged. The point owns its records:
 * appendGeomPoint allocates them at the tail, and removeGeomPoint and clearGeomPoints delete them.
 * Appending also sets a dimension bit in the flags, so code that replaces both has to respect the
 * order of the two steps. Parameters that no longer fit the position are marked invalid rather
 * than recomputed, which leaves the projection to the next classification.
 */
#include "mesher/attributes/mb_point.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

bool hasParameters(const GeomPoint& record) {
    return record.isDimension1() || record.isDimension2();
}

/// Gives `record` the mean of the parameters that `points` have on its entity, as a guess still to be projected.
void averageParameters(GeomPoint& record, std::span<const MBPoint* const> points) {
    float u = 0.0f;
    float v = 0.0f;
    float count = 0.0f;
    for (const MBPoint* point : points) {
        for (const GeomPoint& other : point->records()) {
            // Points without a record of this entity do not count. With u of 0.2 and 0.6 on two of
            // three points, the mean is 0.4.
            if (other.getTopoid() != record.getTopoid())
                continue;
            u += other.getU();
            v += other.getV();
            ++count;
        }
    }
    if (count == 0.0f)
        return;
    record.setUV(u / count, record.isDimension2() ? v / count : GeomPoint::kUnset);
    // The mean of parameters is in general not the parameter of the mean position, so classifyOn
    // must project from it instead of trusting it.
    record.setParametersValid(false);
    record.setOnGeometry(false);
}

} // namespace

void addTopoid(TopoidSet& set, Topoid topoid) {
    // The binary search relies on ascending order and yields the place that preserves it: 5 goes
    // before 7 in {3, 7}, while a second 7 is not inserted.
    const Topoid* place = std::lower_bound(set.begin(), set.end(), topoid);
    if (place == set.end() || *place != topoid)
        set.insert(place, topoid);
}

void MBPoint::assign(const MBPoint& other) {
    // Otherwise clearGeomPoints would delete the very records about to be copied.
    if (this == &other)
        return;
    clearGeomPoints();
    for (const GeomPoint& record : other.records())
        appendGeomPoint(record).setCreaseDirection(CreaseDirection::None);
    // Set after the appends, which mark dimension bits of their own. The result is the other's
    // bits exactly, including those of records it has since removed.
    flags_ = other.flags_;
    position_ = other.position_;
}

void MBPoint::set(const Point3& position, Topoid topoid) {
    position_ = position;
    clearGeomPoints();
    // Fields not named fall back to their defaults, which clears the crease flag and the dimension
    // bits. This must precede addGeomPoint, which sets the new record's bit.
    flags_ = {.movable = topoidDimension(topoid) != kVertexDimension};
    addGeomPoint(topoid).setPrime(true);
}

void MBPoint::setOnCurve(const Point3& position, Topoid topoid, double t) {
    set(position, topoid);
    first_->setU(t);
}

void MBPoint::setOnSurface(const Point3& position, Topoid topoid, const Uv& uv) {
    set(position, topoid);
    first_->setUV(uv);
}

void MBPoint::resetOnSurface(const Point3& position, Topoid topoid, const Uv& uv) {
    setOnSurface(position, topoid, uv);
    // Must follow setOnSurface, which derives the flag from the topoid.
    setMovable(true);
}

int MBPoint::getGeomPointCount() const {
    int count = 0;
    for (const GeomPoint* record = first_; record; record = record->getNext())
        ++count;
    return count;
}

void MBPoint::setPrime(GeomPoint& record) {
    for (GeomPoint& other : records())
        other.setPrime(false);
    record.setPrime(true);
}

TopoidSet MBPoint::collectTopoids() const {
    TopoidSet topoids;
    for (const GeomPoint& record : records())
        addTopoid(topoids, record.getTopoid());
    return topoids;
}

GeomPoint& MBPoint::appendGeomPoint(const GeomPoint& record) {
    // Walking the links instead of the records lets an empty list and a longer one share the same
    // code.
    GeomPoint** tail = &first_;
    while (*tail)
        tail = &(*tail)->next_;
    *tail = new GeomPoint(record);
    markClassifiedOn(record.getDimension());
    return **tail;
}

GeomPoint& MBPoint::addGeomPoint(Topoid topoid) {
    GeomPoint record;
    record.initOnTopoid(topoid);
    return appendGeomPoint(record);
}

GeomPoint& MBPoint::addCurveGeomPoint(Topoid topoid, double t) {
    GeomPoint record;
    record.initOnCurve(topoid, t);
    return appendGeomPoint(record);
}

GeomPoint& MBPoint::addSurfaceGeomPoint(Topoid topoid, const Uv& uv) {
    GeomPoint record;
    record.initOnSurface(topoid, uv.u, uv.v);
    return appendGeomPoint(record);
}

void MBPoint::removeGeomPoint(Topoid topoid) {
    GeomPoint* previous = nullptr;
    for (GeomPoint* record = first_; record; previous = record, record = record->getNext()) {
        if (record->getTopoid() != topoid)
            continue;
        if (previous)
            previous->setNext(record->getNext());
        else
            first_ = record->getNext();
        delete record;
        // Only the first match goes. Continuing the loop would read the deleted record.
        return;
    }
}

void MBPoint::clearGeomPoints() {
    while (GeomPoint* record = first_) {
        first_ = record->getNext();
        delete record;
    }
}

void MBPoint::invalidateParameters() {
    for (GeomPoint& record : records())
        record.setParametersValid(false);
}

void MBPoint::copyMatchingFrom(const MBPoint& other, double squaredTolerance) {
    // Measured before position_ is overwritten below. A squared tolerance of 1e-6 allows a move of
    // 0.001; a move of 0.002 gives 4e-6 and invalidates the parameters.
    const bool moved = squaredDistanceTo(other.position_) > squaredTolerance;
    for (const GeomPoint& source : other.records()) {
        GeomPoint* record = findGeomPoint(source.getTopoid());
        if (!record)
            continue;
        record->assign(source);
        if (moved)
            record->setParametersValid(false);
    }
    position_ = other.position_;
}

void MBPoint::setToAverage(std::span<const MBPoint* const> points) {
    // Without points there is no mean, and the division below would be by zero.
    if (points.empty())
        return;
    for (GeomPoint& record : records())
        if (hasParameters(record))
            averageParameters(record, points);
    Vector3 sum;
    for (const MBPoint* point : points)
        sum += asVector3(point->position_);
    // Written directly, so the movable flag has no say. The sum is complete by now, so this point
    // may itself be among `points`.
    position_ = asPoint3(sum / static_cast<double>(points.size()));
}

} // namespace tessara::mesher
