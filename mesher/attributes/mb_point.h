#pragma once

#include "mesher/attributes/geom_point.h"
#include "mesher/foundation/pooled.h"
#include "mesher/foundation/serial.h"
#include "mesher/foundation/small_vector.h"
#include "mesher/foundation/status.h"
#include "mesher/foundation/vector3.h"

#include <cstdint>
#include <span>

namespace tessara::mesher {

/// A few topoids, ascending, each once.
using TopoidSet = SmallVector<Topoid, 8>;

/// Adds `topoid` at its place, unless the set holds it.
void addTopoid(TopoidSet& set, Topoid topoid);

/// Whether a projection may move the point onto the geometry.
enum class Move : bool { No = false, OntoGeometry = true };

/// What `MBPoint::classifyOn` found.
struct Classification {
    GeomPoint* record = nullptr; ///< null for a volume
    Point3 position;             ///< the projection; the point's own position when nothing had to be projected
};

struct SurfaceNormal {
    Vector3 normal;        ///< of unit length, or zero where the surface has none
    bool singular = false; ///< the normal is zero because the point lies on a singular point of the surface
};

/// A point of the mesh: a position, and one `GeomPoint` record for each model entity it is known to lie on. Nodes and
/// curved edges own one each. A record keeps its address until it is removed.
class MBPoint final : public SerialNumbered, public Pooled<MBPoint, Allocated::MBPoint> {
public:
    /// The records in the order they were added, for a range-for.
    template <class Record>
    struct RecordCursor {
        Record* record;

        Record& operator*() const { return *record; }
        void operator++() { record = record->getNext(); }
        bool operator==(const RecordCursor&) const = default;
        RecordCursor begin() const { return *this; }
        RecordCursor end() const { return {nullptr}; }
    };

    /// At the origin, movable, without records.
    MBPoint() = default;
    /// As `set`.
    MBPoint(const Point3& position, Topoid topoid) { set(position, topoid); }
    /// A copy has a serial of its own, as the base's copy gives.
    MBPoint(const MBPoint& other) : SerialNumbered(other) { assign(other); }
    /// assign leaves the point alone when it is the other one.
    MBPoint& operator=(const MBPoint& other) { // NOLINT(bugprone-unhandled-self-assignment)
        assign(other);
        return *this;
    }
    ~MBPoint() { clearGeomPoints(); }

    /// Takes the other's position, flags and records, but not the crease directions of the records.
    void assign(const MBPoint& other);

    // Position.

    const Point3& position() const { return position_; }
    /// Moves the point and says so; one that is not movable or lies on a vertex stays. The records are left alone.
    bool setPosition(const Point3& position) {
        if (!isMovable() || isOnVertex())
            return false;
        position_ = position;
        return true;
    }
    bool moveTo(const Point3& position) { return setPosition(position); }
    /// Moves the point whatever its flags say.
    void forcePosition(const Point3& position) { position_ = position; }
    double squaredDistanceTo(const Point3& other) const { return position_.squaredDistance(other); }
    double distance2(const Point3& other) const { return squaredDistanceTo(other); }

    // Starting afresh: each of these drops all records and flags and leaves one prime record with valid parameters.
    // The point is movable unless the topoid is a vertex's.

    void set(const Point3& position, Topoid topoid);
    void setOnTopoid(const Point3& position, Topoid topoid) { set(position, topoid); }
    void setOnCurve(const Point3& position, Topoid topoid, double t);
    void setOnSurface(const Point3& position, Topoid topoid, const Uv& uv);
    /// As `setOnSurface`, but movable whatever the topoid.
    void resetOnSurface(const Point3& position, Topoid topoid, const Uv& uv);
    void resetOnSurfaceUV(const Point3& position, Topoid topoid, double u, double v) {
        resetOnSurface(position, topoid, {u, v});
    }

    // Records.

    RecordCursor<GeomPoint> records() { return {first_}; }
    RecordCursor<const GeomPoint> records() const { return {first_}; }
    int getGeomPointCount() const;
    /// The first record of `topoid`, or null.
    GeomPoint* findGeomPoint(Topoid topoid) const {
        GeomPoint* record = first_;
        while (record && record->getTopoid() != topoid)
            record = record->getNext();
        return record;
    }
    /// The record of the entity that the point was made on, or null.
    GeomPoint* getPrimeGeomPoint() const {
        GeomPoint* record = first_;
        while (record && !record->isPrime())
            record = record->getNext();
        return record;
    }
    /// 0 without a prime record.
    Topoid getPrimeTopoid() const {
        const GeomPoint* prime = getPrimeGeomPoint();
        return prime ? prime->getTopoid() : 0;
    }
    /// Makes `record`, one of this point's, the only prime one.
    void setPrime(GeomPoint& record);
    TopoidSet collectTopoids() const;

    /// Appends a copy of `record` and notes its dimension in the point's flags. These four give the new record.
    GeomPoint& appendGeomPoint(const GeomPoint& record);
    GeomPoint& addGeomPoint(Topoid topoid);
    GeomPoint& addCurveGeomPoint(Topoid topoid, double t);
    GeomPoint& addSurfaceGeomPoint(Topoid topoid, const Uv& uv);
    /// Removing records leaves the point's flags as they are.
    void removeGeomPoint(Topoid topoid);
    void clearGeomPoints();
    /// Makes the next classification on each entity project again.
    void invalidateParameters();

    /// Takes the other's position, and its records of the entities on which both lie. Their parameters are marked
    /// invalid when the squared distance moved exceeds `squaredTolerance`.
    void copyMatchingFrom(const MBPoint& other, double squaredTolerance);
    /// Moves to the mean of `points`, taking the mean of their parameters as first guess on each edge and face.
    void setToAverage(std::span<const MBPoint* const> points);

    // Classification on the model.

    /// Makes sure that the point has a record of `topoid` with valid parameters. A record that has them already is
    /// trusted and nothing is projected; a volume gets no record. See `projectRecord` for `move`.
    Status classifyOn(Topoid topoid, Classification& result, Move move = Move::No);
    Status classifyOn(Topoid topoid, Move move = Move::No);
    /// Projects `target` onto the geometry of `topoid`, starting from the parameters of `record`, which takes the new
    /// ones. The point moves there only when asked to, movable, `record` is prime, and `target` is farther from the
    /// geometry than the entity's tolerance. For a vertex or a volume `projected` is the point's position.
    Status projectRecord(Topoid topoid, Point3 target, GeomPoint& record, Point3& projected, Move move);
    /// The normal of the surface of `face` at the point, which is classified on the face if need be.
    Status getSurfaceNormal(Topoid face, SurfaceNormal& result);
    /// The normals of the faces among `topoids` but not among `excluded`, pointing out of the body. A face on whose
    /// singular point this point lies gives none.
    Status collectFaceNormals(std::span<const Topoid> topoids, std::span<const Topoid> excluded,
                              SmallVector<Vector3, 8>& normals);

    // Flags.

    bool isMovable() const { return flags_.movable; }
    void setMovable(bool on) { flags_.movable = on; }

    /// A record of that dimension has been added since the point last started afresh.
    bool isClassifiedOn(int dimension) const { return (flags_.dimensions >> dimension) & 1; }
    void markClassifiedOn(int dimension) { flags_.dimensions |= static_cast<std::uint8_t>(1 << dimension); }
    bool isOnVertex() const { return isClassifiedOn(0); }
    bool isOnEdge() const { return isClassifiedOn(1); }
    bool isOnFace() const { return isClassifiedOn(2); }
    bool isInVolume() const { return isClassifiedOn(3); }
    bool isOnBoundary() const { return isOnVertex() || isOnEdge() || isOnFace(); }

    /// On or close to a crease of a NURBS surface; the face's record tells the direction.
    bool isNearCrease() const { return flags_.nearCrease; }
    void setNearCrease(bool on) { flags_.nearCrease = on; }

    // The same flags by their numbers.
    bool isFlag1() const { return isOnVertex(); }
    bool isFlag2() const { return isOnEdge(); }
    bool isFlag3() const { return isOnFace(); }
    bool isFlag4() const { return isInVolume(); }
    void setFlag1() { markClassifiedOn(0); }
    void setFlag2() { markClassifiedOn(1); }
    void setFlag3() { markClassifiedOn(2); }
    void setFlag4() { markClassifiedOn(3); }
    bool getFlagBit13() const { return isNearCrease(); }
    void setFlagBit13(bool on) { setNearCrease(on); }

private:
    struct Flags {
        bool movable = true;
        bool nearCrease = false;
        std::uint8_t dimensions = 0;
    };

    Point3 position_;
    GeomPoint* first_ = nullptr;
    Flags flags_;
};

} // namespace tessara::mesher
