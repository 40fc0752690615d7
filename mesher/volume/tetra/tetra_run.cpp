/*
 * Fills a volume with tetrahedra by an advancing front: run() puts candidate points in the bins,
 * then advanceFront() takes one face at a time off the face queue, searches for a fourth point and
 * builds on it. popFrontFace() leaves the face's geometry in base_, idealPoint_ and the plane
 * arrays, which the search and buildTet() read, so it has to come first. When the search finds
 * nothing, either handleFailedFace() is called or a restart thins and re-sorts the front.
 * deletedTets_, restarts_ and the stall counters live on from face to face and decide when to give
 * up.
 */
#include "mesher/volume/tetra/tetra.h"

#include "mesher/attributes/options.h"
#include "mesher/attributes/run_state.h"
#include "mesher/attributes/settings.h"
#include "mesher/entities/gather.h"
#include "mesher/foundation/metric_sort.h"
#include "mesher/foundation/output.h"
#include "mesher/volume/tetra/interior_points.h"

#include <chrono>
#include <cmath>

namespace tessara::mesher {

namespace {

constexpr const char* kContext = " tet mesher ";
constexpr const char* kMeshFailure = " Mesh Failure #*$&# #$*&@ ";
constexpr double kEquilateralScale = 34.64101615; // 20 sqrt 3: 10 for the equilateral triangle
constexpr double kFirstThreshold = 4.0;
constexpr double kFirstTolerance = 0.2;
// The restart that would bring the count to this number fails instead, so at most nine are carried
// out.
constexpr int kMostRestarts = 10;

std::int64_t secondsNow() {
    using namespace std::chrono;
    // The steady clock is immune to changes of the system time, so only differences between two
    // calls mean anything.
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

// The result lies in 0 to 10, is 2 when the setting is absent, and loses any fraction: 2.9 gives
// 2. searchFace() reads it as the number of failed passes to allow before the ideal point itself
// may be used.
int readTrans() {
    const auto value = readNumberSetting("tsmesh trans");
    // Clamped as a double first: a huge setting does not fit an int.
    return value ? static_cast<int>(std::clamp(*value, 0.0, 10.0)) : 2;
}

/// List lengths follow a fifth of the count, in tens.
int listLength(int count) {
    // A count of 1234 gives 246, then 240; anything below 50 gives 10.
    return count / 5 < 10 ? 10 : (count / 5 / 10) * 10;
}

/// The centroid of the centroids of the four faces.
Point3 faceCentroidOf(const MBE3& tet) {
    Vector3 sum;
    for (const MBE2* face : tet.getMBE2s())
        sum += asVector3(face->getCentroid());
    return asPoint3(sum * 0.25);
}

} // namespace

Tetra::Tetra(const TetraInput& input) : in_(input) {}

Status tetraMeshVolume(const TetraInput& input) {
    Tetra tetra(input);
    TS_TRY(tetra.run());
    return Status::Ok;
}

Status Tetra::run() {
    idealPoint_.set({}, in_.volume);
    idealPoint_.setMovable(true);
    setMesherOption(Option::ImprovingVolume, false);
    trans_ = readTrans();
    const int frontLength = reserveFrontLists();

    const std::int64_t started = secondsNow();
    Status status = makeInternalPoints();
    if (status == Status::Ok) {
        // Reads the bin count of in_.pointBins, so it waits until makeInternalPoints() has worked
        // on those bins.
        reservePointLists(frontLength);
        status = advanceFront();
    }

    // The candidate points left are freed, and the lists checked, also after a failure.
    deleteCandidatePoints();
    if (checkLists() != Status::Ok)
        return fail();
    if (status != Status::Ok)
        return fail();
    printFillTime(started);
    return Status::Ok;
}

int Tetra::reserveFrontLists() {
    const int faces = in_.faceQueue.size();
    // For 5000 faces both the length and the growth step are 1000; for a small front the floors of
    // 200 and 400 hold.
    const int g = std::max(listLength(faces), 200);
    const int c = std::max((listLength(faces) / 10) * 10, 400);
    nearFaces_.untyped().reserve(g);
    nearFaces_.untyped().setGrowIncrement(c);
    for (GenPointerList* list : {&candidateNodes_.untyped(), &nearNodes_.untyped(), &nodeCopy_.untyped(),
                                 &nearEdges_.untyped(), &ratedPoints_.untyped()}) {
        list->reserve(2 * g);
        list->setGrowIncrement(c);
    }
    return g;
}

void Tetra::reservePointLists(int frontLength) {
    const int h = listLength(in_.pointBins.binCount());
    for (GenPointerList* list : {&boxPoints_.untyped(), &inBoxPoints_.untyped(), &visiblePoints_.untyped()}) {
        list->reserve(h);
        list->setGrowIncrement(h / 10 + 10);
    }
    candidates_.reserve(static_cast<std::size_t>(std::max(h + 2 * frontLength, 1000)));
}

Status Tetra::advanceFront() {
    const double expected = in_.volumeLink.getExpectedVolume();
    for (;;) {
        TS_TRY(checkCancel());
        TS_TRY(popFrontFace());
        // An empty queue is the only successful way out of the loop; the others are failures or a
        // cancel.
        if (!face_)
            return Status::Ok;

        bool found = false;
        Candidate chosen;
        TS_TRY(searchFace(found, chosen));
        if (found) {
            TS_TRY(buildTet(chosen));
            continue;
        }

        // The number of deletions tolerated grows with the mesh: 2000 tetrahedra allow 3000, and
        // small meshes still get 1000.
        const int most = std::max(1000, static_cast<int>(1.5 * in_.elementQueue.size()));
        const double filled = in_.volumeLink.getRunningVolume() / expected;
        bool restarted = false;
        TS_TRY(restartIfStalled(filled, most, restarted));
        TS_TRY(restartIfOvershot(filled, most, restarted));
        // A restart has put the failed face back on the front and cleared face_, so there is
        // nothing left to clear around.
        if (restarted) {
            fruitlessFailures_ = 0;
            continue;
        }
        TS_TRY(clearAroundFailedFace());
    }
}

Status Tetra::restartIfStalled(double filled, int most, bool& restarted) {
    if (!(filled > 0.8999))
        return Status::Ok;
    const double share = static_cast<double>(deletedTets_) / most;
    if (share > lastShare_ || filled > 0.99) {
        ++stalledInRow_;
        ++stalledSinceRestart_;
        // Resetting the run in a row leaves stalledSinceRestart_ alone, so a stall that comes and
        // goes still triggers: 11 in a row suffice once 41 have gathered, where otherwise 21 are
        // needed.
        const bool longStall = stalledInRow_ > 10 && stalledSinceRestart_ > 40;
        if (stalledInRow_ > 20 || longStall) {
            if (++restarts_ >= kMostRestarts)
                return fail(kContext, 1, kMeshFailure);
            TS_TRY(restart(restarts_));
            // From the third restart on the ideal point is let in after two failed passes, and
            // from the sixth after one.
            if (restarts_ > 2 && trans_ > 1)
                trans_ = 1;
            if (restarts_ > 5 && trans_ > 0)
                trans_ = 0;
            if (longStall)
                deletedTets_ = deletedTets_ * 70 / 100;
            stalledInRow_ = stalledSinceRestart_ = 0;
            restarted = true;
        }
    } else if (filled <= 0.99) {
        stalledInRow_ = 0;
    }
    lastShare_ = share;
    return Status::Ok;
}

// Too many deletions or a volume more than 5 percent over the expected one is forgiven once, and
// only if no restart of either kind came before.
Status Tetra::restartIfOvershot(double filled, int most, bool& restarted) {
    if (!(deletedTets_ > most || filled > 1.05))
        return Status::Ok;
    if (restarts_ != 0)
        return fail(kContext, 1, kMeshFailure);
    restarts_ = 1;
    TS_TRY(restart(restarts_));
    stalledInRow_ = stalledSinceRestart_ = 0;
    restarted = true;
    // Discounted after the restart, so that the tetrahedra it released are included: 3001 becomes
    // 2100. Without this the count would still stand above the limit at the next failed face and
    // end the run.
    deletedTets_ = deletedTets_ * 70 / 100;
    return Status::Ok;
}

Status Tetra::clearAroundFailedFace() {
    const int deletedBefore = deletedTets_;
    TS_TRY(handleFailedFace());
    // A face that fails again and again without clearing anything would go round the front for ever.
    fruitlessFailures_ = deletedTets_ == deletedBefore ? fruitlessFailures_ + 1 : 0;
    // With 300 faces on the front, the 701st failure in a row that deletes nothing ends the run. A
    // tetrahedron built or a restart also sets the count back to zero.
    if (fruitlessFailures_ > 2 * in_.faceQueue.size() + 100)
        return fail(kContext, 1, kMeshFailure);
    return Status::Ok;
}

void Tetra::printFillTime(std::int64_t started) const {
    if (!outputEnabled())
        return;
    const auto seconds = static_cast<int>(secondsNow() - started);
    if (TSConsole* console = mesherConsole())
        console->print(" Time to create %6.0i number of elements = %6.0i \n", in_.elementQueue.size(), seconds);
    mesherOutStream() << " Time to create " << in_.elementQueue.size() << "number of elements is: " << seconds << '\n';
}

Status Tetra::buildTet(const Candidate& chosen) {
    MBE0* apex = chosen.node;
    if (!apex) {
        std::unique_ptr<MBPoint> point;
        // idealPoint_ is a member that is moved for each new face, so the node gets a copy of its
        // own. A point from the bins is handed over itself, and leaves its bin first, or
        // deleteCandidatePoints() would later free a point that a node owns.
        if (chosen.point == &idealPoint_) {
            point = std::make_unique<MBPoint>(idealPoint_.position(), in_.volume);
            point->setMovable(true);
        } else {
            // The node owns the point from here on, also should it fail.
            TS_TRY(in_.pointBins.subtractFromBin(chosen.point->position(), chosen.point));
            point.reset(chosen.point);
        }
        apex = MBE0::init(std::move(point), in_.links.nodes);
        if (!apex)
            return fail();
    }
    auto* nodes = const_cast<MBE0*>(base_.nodes[0]);
    // Nodes 1 and 2 change places because base_ is in growth order, clockwise seen from the apex,
    // while the tetrahedron is measured and built the other way round.
    const std::array<MBE0*, 4> corners{nodes, const_cast<MBE0*>(base_.nodes[2]), const_cast<MBE0*>(base_.nodes[1]),
                                       apex};
    const LinkSets links{.edges = in_.links.edges, .faces = in_.links.faces, .tets = in_.links.tets};
    if (!MBE3::init(in_.volume, corners, links))
        return fail();
    ++tetsMade_;
    fruitlessFailures_ = 0;
    return Status::Ok;
}

Status Tetra::popFrontFace() {
    face_ = in_.faceQueue.popFront();
    faceId_ = -1;
    if (!face_)
        return Status::Ok;
    // The id is kept beside the pointer so that restart() can look the face up again before using
    // it.
    faceId_ = face_->getId();
    TS_TRY(face_->notify(MBEEvent::ForgetHandle));
    int side = 0;
    // One side is grown per pop. A face with both sides free goes back on the queue at once, so
    // that its other side gets its turn; a face with neither free should not be on the front and
    // is an error.
    if (face_->isSideFree(0)) {
        if (face_->isSideFree(1))
            TS_TRY(face_->notify(MBEEvent::Requeue));
    } else if (face_->isSideFree(1)) {
        side = 1;
    } else {
        return fail(kContext, 0, "Cannot determine direction that face needs to grow");
    }

    const auto& nodes = face_->getMBE0s();
    const auto& edges = face_->getMBE1s();
    base_.nodes = {nodes[0], nodes[1], nodes[2]};
    base_.edges = {edges[0], edges[1], edges[2]};
    if (side == 0) {
        std::swap(base_.nodes[1], base_.nodes[2]);
        // Edge i joins nodes i and i + 1. With the nodes reordered to 0, 2, 1, the edge between
        // the first two is the old edge 2, while edge 1 keeps its place.
        std::swap(base_.edges[0], base_.edges[2]);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        base_.positions[i] = base_.nodes[i]->getPosition();
        mids_[i] = base_.edges[i]->getMidPoint();
    }
    straight_ = face_->isStraightSided();
    planar_ = face_->isPlanar();

    const auto& [p0, p1, p2] = base_.positions;
    const Vector3 cross = (p1 - p2).cross(p0 - p2);
    squaredEdgeSum_ = 0.0;
    for (const MBE1* edge : base_.edges)
        squaredEdgeSum_ += edge->getLength() * edge->getLength();
    // For an equilateral face of side 1 the cross product is 0.866 and the sum 3, giving 0.1, so
    // the cap of 0.0005 applies. Only slivers, whose shape value is below 0.05 where the
    // equilateral has 10, get a lower bar.
    minQuality_ = std::min(kEquilateralScale * 0.01 * cross.length() / squaredEdgeSum_, 0.0005);

    const auto& [m0, m1, m2] = mids_;
    centroid_ = m0.centroid3(m1, m2);
    // The operands are ordered so that the normal points to the side being grown. This plane runs
    // through the edge midpoints; a face that is not planar gets three more, one at each corner
    // with its two adjacent midpoints, and isVisible() accepts a point in front of any of the
    // four.
    planeNormals_[0] = (m1 - m2).cross(m0 - m2).normalized();
    planeOffsets_[0] = planeNormals_[0].dot(asVector3(centroid_));
    if (!planar_) {
        planeNormals_[1] = (m2 - p0).cross(m0 - p0).normalized();
        planeNormals_[2] = (m0 - p1).cross(m1 - p1).normalized();
        planeNormals_[3] = (m1 - p2).cross(m2 - p2).normalized();
        for (std::size_t i = 0; i < 3; ++i)
            planeOffsets_[i + 1] = planeNormals_[i + 1].dot(asVector3(base_.positions[i]));
    }

    // For an equilateral face of side 1 this is 0.866 above the centroid.
    idealPoint_.moveTo(centroid_ + planeNormals_[0] * (0.5 * std::sqrt(squaredEdgeSum_)));
    faceBox_ = Box::fromPoints({idealPoint_.position(), centroid_});
    faceBox_.inflateRelative(1.0);
    return Status::Ok;
}

Status Tetra::searchFace(bool& found, Candidate& chosen) {
    alternative_ = false;
    tolerance_ = kFirstTolerance;
    threshold_ = kFirstThreshold;
    searchBox_ = faceBox_;
    // Candidates, keys and rated points are cleared once per face, not per pass: later passes add
    // to them, so a point already rated is not measured again.
    candidates_.clear();
    keys_.clear();
    idealIndex_ = -1;
    ratedPoints_.reset();
    for (int failedPasses = 0;;) {
        searchBox_.inflateRelative(0.25);
        TS_TRY(getInterlPointList());
        TS_TRY(getExterLists());
        TS_TRY(getSortLists());
        TS_TRY(findGoodPoint(found, chosen));
        // Tested after the search, so one pass still runs with the threshold below the least
        // quality. Starting from 4 and quartering, a bar of 0.0005 is undercut in the eighth pass,
        // at about 0.00024.
        if (found || threshold_ < minQuality_)
            return Status::Ok;
        threshold_ /= 4.0;
        tolerance_ /= 4.0;
        // Comes before alternative_ is set, so the ideal point is first tried at full height and
        // halves its distance to the face after each further failure. With trans_ at 2 it joins in
        // the fourth pass.
        if (alternative_)
            idealPoint_.moveTo(idealPoint_.position().midpoint(centroid_));
        if (trans_ < ++failedPasses)
            alternative_ = true;
    }
}

Status Tetra::makeInternalPoints() {
    const std::int64_t started = secondsNow();
    TS_TRY(genInternalPoints(in_.volume, in_.faceBins, in_.spacing, in_.pointBins));
    int count = 0;
    TS_TRY(genFaceNormalPoints(in_.volume, false, true, count, in_.faceQueue, in_.faceBins, in_.pointBins));
    // Relaxing comes last so that it works on the bins after both generators have run.
    TS_TRY(relaxInternalPoints(in_.pointBins, in_.spacing));
    if (outputEnabled()) {
        const auto seconds = static_cast<int>(secondsNow() - started);
        if (TSConsole* console = mesherConsole())
            console->print(" \n Time to generate internal points: %d \n", seconds);
        mesherOutStream() << "\n Time to generate internal points: " << seconds << '\n';
    }
    return Status::Ok;
}

void Tetra::deleteCandidatePoints() {
    PointerList<MBPoint> left;
    // An infinite box gathers whatever is still in the bins. Points that became nodes were taken
    // out by buildTet() and are not touched.
    const BoxBounds everywhere{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL};
    if (in_.pointBins.itemsInBox(everywhere, left) == Status::Ok)
        left.freeItems();
    in_.pointBins.clearBins();
}

Status Tetra::restart(int restarts) {
    // The face that has just failed was taken off the front; it belongs there.
    if (MBE2* face = MBE2::findById(faceId_); face && face == face_ && face->canTakeMBE3())
        TS_TRY(face->notify(MBEEvent::Requeue));
    face_ = nullptr;
    // The old candidates go before the thinning, which puts new points into the same bins.
    deleteCandidatePoints();
    TS_TRY(thinAroundFront());

    PointerList<MBE2> front = in_.faceQueue.toList();
    MBE2::setMetricMode(MetricMode::WeightedArea);
    sortPointerListOnMetric(front);
    // The sorted list holds the faces while the queue is emptied; queueing them again in list
    // order is what gives the front its new order.
    while (MBE2* face = in_.faceQueue.popFront())
        TS_TRY(face->notify(MBEEvent::ForgetHandle));
    for (MBE2* face : front)
        TS_TRY(face->notify(MBEEvent::Requeue));

    int count = 0;
    const bool poorOnly = restarts > 2;
    TS_TRY(genFaceNormalPoints(in_.volume, poorOnly, false, count, in_.faceQueue, in_.faceBins, in_.pointBins));
    return Status::Ok;
}

/// Releases the tetrahedra on the front, layer by layer, until a tenth of what is missing (at least a fiftieth of the
/// whole) has gone, leaving a candidate point where each was. A layer that releases nothing ends it.
Status Tetra::thinAroundFront() {
    const double expected = in_.volumeLink.getExpectedVolume();
    const double before = in_.volumeLink.getRunningVolume();
    // With 100 expected and 90 filled, a tenth of the gap is 1 but the floor is 2, so 2 goes. The
    // floor also keeps the target positive when the volume is overfilled.
    const double target = std::max(0.1 * (expected - before), 0.02 * expected);
    while (before - in_.volumeLink.getRunningVolume() < target) {
        // Taken afresh for each layer, since releasing tetrahedra changes the front.
        const PointerList<MBE2> front = in_.faceQueue.toList();
        TS_TRY(checkCancel());
        const auto tets = gatherMBE3sOfMBE2List(front);
        if (tets.empty())
            break;
        deletedTets_ += static_cast<int>(tets.size());
        TS_TRY(releaseLeavingPoints(idsOf(tets), faceCentroidOf));
    }
    return Status::Ok;
}

Status Tetra::releaseLeavingPoints(const std::vector<std::int32_t>& ids, Point3 (*pointOf)(const MBE3&)) {
    for (const std::int32_t id : ids) {
        // Looked up by id, so a tetrahedron that has gone before its turn is skipped. The point is
        // computed before the release, while the tetrahedron can still be read.
        MBE3* tet = MBE3::findById(id);
        if (!tet)
            continue;
        TS_TRY(addCandidatePoint(in_.pointBins, pointOf(*tet), in_.volume, true,
                                 {kContext, 1, " Cannot allocate memory for MBPoint "}));
        TS_TRY(tet->release());
    }
    return Status::Ok;
}

Status Tetra::checkLists() const {
    EntityClosure mesh = gatherClosure(in_.elementQueue, kGatherNodes | kGatherEdges | kGatherFaces | kGatherTets);
    EntityClosure front = gatherClosureOfMBE2Queue(in_.faceQueue);
    struct Count {
        const char* name;
        int listed, live;
    };
    // Front faces need not belong to a tetrahedron yet, so their nodes, edges and faces are joined
    // to those of the mesh, shared ones counting once, before the comparison with the live counts.
    const Count counts[] = {
        {" node List do not check ", mesh.nodes.unionWith(front.nodes).size(), MBE0::getCount()},
        {" edge List do not check ", mesh.edges.unionWith(front.edges).size(), MBE1::getCount()},
        {" face List do not check ", mesh.faces.unionWith(front.faces).size(), MBE2::getCount()},
        {" element List do not check ", mesh.tets.size(), MBE3::getCount()},
    };
    // A mismatch is only printed, and only with output enabled; it does not change the status
    // returned.
    bool fishy = false;
    for (const Count& count : counts) {
        if (count.listed == count.live || !outputEnabled())
            continue;
        fishy = true;
        if (TSConsole* console = mesherConsole())
            console->print("%s  \n", count.name);
        mesherOutStream() << count.name << '\n';
    }
    if (fishy) {
        if (TSConsole* console = mesherConsole())
            console->print(" Something Fishy Before \n");
        mesherOutStream() << " Something Fishy Before " << '\n';
    }
    return Status::Ok;
}

} // namespace tessara::mesher
