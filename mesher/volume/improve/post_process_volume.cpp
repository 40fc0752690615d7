/*
 * Runs the whole improvement of a volume mesh: it attaches links that keep three kinds of queue up
 * to date, then repeats swaps, repairs, splits and smoothing until the gain is too small. Marks on
 * the entities carry state between iterations: a queued mark that is still set means that nothing
 * changed nearby. Between blocks of iterations the interior is bent toward the curved boundary,
 * and elements that this leaves invalid go to the mid-side repair, after which the loop may start
 * again. The links point into the improver itself and are removed by its destructor.
 */
#include "mesher/volume/improve/post_process_volume.h"

#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/four_tet_collapse.h"
#include "mesher/entities/gather.h"
#include "mesher/entities/queue_links.h"
#include "mesher/volume/improve/curved_interior.h"
#include "mesher/volume/improve/edge_refinement.h"
#include "mesher/volume/improve/element_repair.h"
#include "mesher/volume/improve/mid_side_repair.h"
#include "mesher/volume/improve/quality_table.h"
#include "mesher/volume/improve/swap_passes.h"
#include "mesher/volume/pipeline/mesh_counts.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

// Counted over the whole run, as `iteration_` is not reset after a repair. The loop tests it at
// the end, so one more iteration follows a repair even when the count is already used up.
constexpr int kMaxIterations = 9;
constexpr int kMaxRepairs = 2;
/// The relative gain in the mean or the least metric that makes an iteration worth another.
constexpr double kWorthwhileGain = 0.02;
/// A mesh whose worst metric is above this needs no further iteration.
constexpr double kGoodEnoughMetric = 0.999999;

// `Parameter::QualityAcceptanceRatio` tightens from iteration to iteration.
constexpr double kFirstAcceptanceRatio = 0.5;
constexpr double kAcceptanceRatioStep = 0.1;

// Progress, in per cent.
constexpr int kPercentAfterSetUp = 3;
constexpr int kPercentAfterNodes = 8;
constexpr int kMaxPercentInLoop = 90;
constexpr int kPercentDone = 100;

// Empties the queue and tells each entity to forget its place in it, since that handle would
// otherwise refer to an entry that no longer exists.
template <class Entity>
Status drain(PointerQueue<Entity>& queue) {
    while (Entity* entity = queue.popFront())
        TS_TRY(entity->notify(MBEEvent::ForgetHandle));
    return Status::Ok;
}

// The mark and the place in the queue are separate: the mark outlives a `drain`, and `isDue`
// relies on that.
template <class Entity>
Status enqueue(Entity& entity) {
    entity.setQueuedMark(true);
    return entity.notify(MBEEvent::Requeue);
}

/// Makes every entity look changed, so that the next iterations take it up again.
void clearAllMarks() {
    for (MBE0* node : MBE0::getRegistry())
        node->setQueuedMark(false);
    for (MBE1* edge : MBE1::getRegistry())
        edge->setPostProcessingMark(false);
    for (MBE2* face : MBE2::getRegistry())
        face->setQueuedMark(false);
    for (MBE3* tet : MBE3::getRegistry())
        tet->clearImprovementMark();
}

bool isWorthAnotherIteration(const TetStatistics& before, const TetStatistics& after) {
    if (after.zeros == 0 && after.minimum > kGoodEnoughMetric)
        return false;
    // The gains are relative to the new value. A mean that rises from 0.50 to 0.52 gains 0.02,
    // more than 0.02 * 0.52 = 0.0104, and pays; a rise to 0.505 gains 0.005 and does not. The
    // minimum is compared only if there were no zeros before.
    return after.average - before.average > kWorthwhileGain * after.average ||
           (before.zeros == 0 && after.minimum - before.minimum > kWorthwhileGain * after.minimum) ||
           after.zeros < before.zeros;
}

/// One post-processing. A change to the mesh clears the queued marks around it, so after the first iteration only the
/// triangles and nodes near a change are queued again.
class VolumeImprover {
public:
    VolumeImprover(Topoid volume, TetQualityMode mode, PointerQueue<MBE3>& tets)
        : volume_(volume), mode_(mode), tets_(tets) {}

    // Also when memory runs out half way: no entity may keep a link to the link sets that go with the improver.
    ~VolumeImprover() {
        clearLinksOfAll<MBE0>();
        clearLinksOfAll<MBE1>();
        clearLinksOfAll<MBE2>();
        clearLinksOfAll<MBE3>();
    }

    Status run() {
        announceProgress(0, stage::kImproveVolume);
        setMesherOption(Option::ImprovingVolume, true);
        setMesherParameter(Parameter::QualityAcceptanceRatio, kFirstAcceptanceRatio);
        entityModes.improvementPassCounter = 0;
        // Must come before the measuring, because it empties `tets_` and fills it again through
        // the links.
        TS_TRY(attachLinks());
        statistics_ = measureTets(tets_);
        printQualityHeader();
        printQualityLine(QualityLine::Before, 1, statistics_);
        TS_TRY(reportProgress(kPercentAfterSetUp, stage::kImproveVolume));

        // A failure other than a cancel still reports the end of the progress and the mesh counts
        // before it is returned.
        const bool improved = prepareNodes() == Status::Ok && improveUntilSound() == Status::Ok;
        if (!improved && runState().cancelFlag)
            return fail();
        announceProgress(kPercentDone, stage::kImproveVolume);
        reportMeshCounts(tets_, links_);
        return improved ? Status::Ok : fail();
    }

private:
    Status attachLinks() {
        const EntityClosure closure = gatherClosure(tets_, kGatherNodes | kGatherFaces | kGatherTets);
        for (MBE2* face : closure.faces) {
            face->setLinks(links_.faces);
            // Marked but not queued: the face queue is filled later, from the poor tetrahedra.
            face->setQueuedMark(true);
        }
        // The closure has to be gathered before this, as it starts from the contents of the queue.
        // Requeuing then refills it from the closure.
        tets_.clear();
        for (MBE3* tet : closure.tets) {
            // The links must be in place before the events are sent, since it is they that put the
            // tetrahedron into the queues.
            tet->setLinks(links_.tets);
            TS_TRY(tet->notify(MBEEvent::Requeue));
            TS_TRY(offer(*tet));
        }
        for (MBE0* node : closure.nodes) {
            node->setLinks(links_.nodes);
            node->setVisitedMark(false);
            TS_TRY(enqueue(*node));
        }
        return Status::Ok;
    }

    static Status offer(MBE3& tet) {
        tet.setImprovementMark(true);
        return tet.notify(MBEEvent::QueueForImprovement);
    }

    /// Removes needless nodes, then smooths those of the poor tetrahedra.
    Status prepareNodes() {
        // Works on a list taken from the queue, because collapsing nodes changes the queue itself.
        TS_TRY(collapseFourTetNodes(nodes_.toList(), volume_, mode_, links_));
        PointerList<MBE0> poorNodes = gatherMBE0sOfMBE3Queue(poorTets_);
        // Nodes away from poor tetrahedra leave the queue with their mark set, so
        // `smoothIfModified` passes over them until a change nearby clears it.
        for (MBE0* node : nodes_)
            if (!poorNodes.contains(node))
                node->setQueuedMark(true);
        TS_TRY(drain(nodes_));
        for (MBE0* node : poorNodes)
            TS_TRY(node->notify(MBEEvent::Requeue));
        TS_TRY(smoothVolumeNodes(nodes_, tets_));
        return reportProgress(percent_, stage::kImproveVolume);
    }

    Status improveUntilSound() {
        std::int64_t unsound = 0;
        TS_TRY(bendInteriorTowardBoundary(tets_, unsound));
        for (int repairs = 0;; ++repairs) {
            bool goOn = false;
            do
                TS_TRY(iterate(goOn));
            while (goOn && iteration_ < kMaxIterations);

            // Bending can itself spoil elements, so soundness is judged after it and not after the
            // iterations.
            TS_TRY(bendInteriorTowardBoundary(tets_, unsound));
            if (unsound == 0)
                return Status::Ok;
            const auto invalid = std::ranges::find_if(tets_, [](const MBE3* tet) { return soundMetric(*tet) == 0.0; });
            // Two repairs are allowed: the third block of iterations that still ends with an
            // unsound element fails.
            if (repairs == kMaxRepairs)
                return failAt(**invalid);
            bool mended = false;
            TS_TRY(repairMidSides(tets_, iteration_, statistics_, mended));
            if (mended)
                return Status::Ok;
            // Without this the entities would still count as unchanged and the next iterations
            // would pass most of them over.
            clearAllMarks();
        }
    }

    /// Names the model face, if any, on which the element that could not be mended lies.
    static Status failAt(const MBE3& tet) {
        for (const MBE2* face : tet.getMBE2s())
            if (face->isOnModelFace())
                noteFailedEntity(face->getTopoid());
        return fail();
    }

    Status iterate(bool& goOn) {
        ++entityModes.improvementPassCounter;
        if (iteration_ > 0)
            printQualityLine(QualityLine::Before, iteration_ + 1, statistics_);
        bool changed = false;
        // Cleared here so that the first smoothing reacts to the swaps of this iteration and not
        // to earlier changes.
        MBE3::setModifiedFlag(false);

        TS_TRY(queueFacesOfPoorTets());
        if (swapping_)
            TS_TRY(swap());
        TS_TRY(smoothIfModified(changed));
        TS_TRY(improveSortedElements(poorTets_, links_));
        TS_TRY(advance(2));
        TS_TRY(refineWorstElements(poorTets_, links_));
        TS_TRY(advance(2));
        TS_TRY(smoothIfModified(changed));
        // New or altered tetrahedra have lost their mark; offering them now lets the next
        // iteration find the poor ones among them.
        for (MBE3* tet : tets_)
            if (!tet->getImprovementMark())
                TS_TRY(offer(*tet));
        TS_TRY(advance(1));

        const TetStatistics before = std::exchange(statistics_, measureTets(tets_));
        printQualityLine(QualityLine::After, ++iteration_, statistics_);
        const bool paid = isWorthAnotherIteration(before, statistics_);
        // Once off, swapping stays off, even for the iterations after a mid-side repair.
        swapping_ = swapping_ && paid;
        // A gain alone is not enough: if no tetrahedron was made or released, another iteration
        // would meet the same mesh.
        goOn = paid && changed;
        const double ratio = getMesherParameter(Parameter::QualityAcceptanceRatio);
        // Runs 0.5, 0.6, 0.7 and so on, and stays at 1.0 from the sixth iteration.
        setMesherParameter(Parameter::QualityAcceptanceRatio, std::min(ratio + kAcceptanceRatioStep, 1.0));
        return Status::Ok;
    }

    // `attachLinks` has marked all faces, so the first iteration must ignore the mark or it would
    // find nothing to do.
    bool isDue(const MBE2& face) const { return iteration_ == 0 || !face.isQueued(); }

    Status queueFacesOfPoorTets() {
        TS_TRY(drain(faces_));
        for (MBE2* face : gatherMBE2sOfMBE3Queue(poorTets_))
            if (isDue(*face))
                TS_TRY(enqueue(*face));
        return advance(1);
    }

    Status swap() {
        TS_TRY(combinationSwapPass(faces_, volume_, mode_, links_));
        TS_TRY(drain(faces_));
        // The second pass gets the faces with fewer than two tetrahedra that are due. Then all
        // faces are marked, so that in the next iteration a face is due only if a change has
        // cleared its mark since.
        for (MBE2* face : MBE2::getRegistry()) {
            if (face->tetCount() < 2 && isDue(*face))
                TS_TRY(enqueue(*face));
            face->setQueuedMark(true);
        }
        TS_TRY(advance(3));
        TS_TRY(boundaryFlipPass(faces_, volume_, links_));
        return advance(2);
    }

    /// Smooths the nodes around what has changed, if a tetrahedron has been made or released since the last time.
    Status smoothIfModified(bool& changed) {
        if (!MBE3::wasModified())
            return Status::Ok;
        changed = true;
        // Cleared before smoothing, so the second call in an iteration answers for the repairs and
        // splits alone.
        MBE3::setModifiedFlag(false);
        TS_TRY(drain(nodes_));
        for (MBE0* node : MBE0::getRegistry())
            if (!node->isQueued())
                TS_TRY(enqueue(*node));
        TS_TRY(smoothVolumeNodes(nodes_, tets_));
        return advance(2);
    }

    Status advance(int percent) {
        // An iteration with swaps and both smoothings adds 1 + 5 + 2 + 2 + 2 + 2 + 1 = 15, so from
        // 8 the sixth one reaches the cap of 90.
        percent_ = std::min(percent_ + percent, kMaxPercentInLoop);
        return reportProgress(percent_, stage::kImproveVolume);
    }

    const Topoid volume_;
    const TetQualityMode mode_;
    PointerQueue<MBE3>& tets_;
    PointerQueue<MBE3> poorTets_;
    PointerQueue<MBE2> faces_;
    PointerQueue<MBE0> nodes_;

    // Declared after the queues that they refer to, and before `links_`, which holds their
    // addresses; members are built in this order and destroyed in reverse.
    MBE3ToElemQueue tetLink_{tets_};
    MBE3ToElemImpQueue poorTetLink_{poorTets_};
    MBE2ToFaceQueue faceLink_{faces_};
    MBE0ToNodeQueue nodeLink_{nodes_};
    LinkSets links_{.nodes = {&nodeLink_}, .faces = {&faceLink_}, .tets = {&tetLink_, &poorTetLink_}};

    TetStatistics statistics_; ///< at the end of the last iteration
    int iteration_ = 0;        ///< how many have run
    int percent_ = kPercentAfterNodes;
    bool swapping_ = true; ///< off from the first iteration that does not pay
};

} // namespace

Status postProcessVolumeMesh(Topoid volume, TetQualityMode qualityMode, PointerQueue<MBE3>& tets) {
    // The improver is a temporary: its destructor has taken the links off all entities by the time
    // the caller gets the status.
    return VolumeImprover(volume, qualityMode, tets).run();
}

} // namespace tessara::mesher
