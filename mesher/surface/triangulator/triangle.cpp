#include "mesher/surface/triangulator/triangle.h"

#include "mesher/attributes/debug_stream.h"
#include "mesher/attributes/run_state.h"
#include "mesher/attributes/work_bound.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/surface/triangulator/clearance.h"
#include "mesher/surface/triangulator/closing.h"
#include "mesher/surface/triangulator/creases.h"
#include "mesher/surface/triangulator/front_preparation.h"
#include "mesher/surface/triangulator/new_node.h"
#include "mesher/surface/triangulator/planar_apex.h"
#include "mesher/surface/triangulator/recovery.h"
#include "mesher/surface/triangulator/triangle_budget.h"

#include <climits>

namespace tessara::mesher {

namespace {

using namespace triangulator;

constexpr int kRecoveriesPerSort = 10;
/// From this trial on, the sides at a marked edge may leave the surface.
constexpr int kFirstLateTrial = 3;

/// What one attempt at a face has spent on getting unstuck, and whether that is too much.
class Effort {
public:
    explicit Effort(int frontCount) : maxSetbacks_(kBaseSetbacks + kSetbacksPerEdge * frontCount) {}

    void noteSetback(int trianglesBefore, int trianglesAfter) {
        ++setbacks_;
        churn_ += std::abs(trianglesBefore - trianglesAfter);
    }
    // A recovery can leave the number of triangles as it was, so setbacks are limited as well as churn.
    bool isExhausted(int triangles) const {
        return churn_ > kBaseChurn + kChurnPerTriangle * triangles || setbacks_ > maxSetbacks_;
    }
    void reset() { churn_ = setbacks_ = 0; }

private:
    static constexpr int kBaseChurn = 1250;
    static constexpr double kChurnPerTriangle = 1.5;
    static constexpr int kBaseSetbacks = 1250;
    static constexpr int kSetbacksPerEdge = 10;

    int maxSetbacks_;
    int setbacks_ = 0;
    int churn_ = 0;
};

/// Consumes the front, one edge at a time.
class Advance {
public:
    Advance(FaceSurface& face, const TriangulationSet& set)
        : face_(face), set_(set), front_(face, set), effort_(set.frontQueue.size()) {}

    Status prepareSurface(bool nurbsStartUp);
    Status run();

private:
    Status step(bool& finished);
    Status frontStep(Closing& closing);
    Status runTrials(bool& found);
    Status tryInPlane(bool& found);
    Status tryExistingNodes(bool& found);
    Status recover();
    Status restartIfExhausted();

    FaceSurface& face_;
    const TriangulationSet& set_;
    Front front_;
    EdgeFrame frame_;
    Trial trial_;
    Candidates candidates_;

    Effort effort_;
    int recoveries_ = 0;
    bool retrySameEdge_ = false;
    bool restarted_ = false;
    bool loosenAtEverySort_ = false; ///< the face has creases that are not built into the front
};

Status Advance::prepareSurface(bool nurbsStartUp) {
    const bool degenerateSides = face_.surface.hasSingularPoints();
    if (degenerateSides)
        TS_TRY(markSingularNodes(front_));
    if (!face_.nurbs || !nurbsStartUp)
        return Status::Ok;
    if (degenerateSides || face_.surface.isClosed()) {
        loosenAtEverySort_ = face_.hasCreases();
        return Status::Ok;
    }
    TS_TRY(insertCreaseLines(front_));
    face_.cosMin /= 2.0;
    return Status::Ok;
}

Status Advance::run() {
    TS_TRY(connectHardNodes(face_, front_, set_.hardNodes));
    TS_TRY(orientFront(front_));
    front_.growFaceBox();
    // Where the box of the boundary does not hold the front, the count of its triangles does.
    int budget = INT_MAX;
    if (!face_.staysInBoundaryBox())
        TS_TRY(triangleBudget(front_, set_.sizer, budget));
    for (bool finished = false; !finished;) {
        if (checkCancel() != Status::Ok)
            return Status::Failed;
        TS_TRY(step(finished));
        if (front_.triangleCount() > budget)
            return fail();
        // The count before the faces were meshed may fall short on curved faces; what has been made cannot.
        TS_TRY(stopBeyond(MBE2::getCount(), kMostBoundaryTriangles, "boundary triangles"));
    }
    return Status::Ok;
}

Status Advance::step(bool& finished) {
    if (!std::exchange(retrySameEdge_, false)) {
        finished = front_.edges().empty();
        if (finished)
            return Status::Ok;
        Closing closing = Closing::LeftOpen;
        TS_TRY(frontStep(closing));
        if (closing != Closing::LeftOpen)
            return restartIfExhausted();
    }
    bool found = false;
    TS_TRY(runTrials(found));
    if (!found)
        TS_TRY(recover());
    return Status::Ok;
}

// Takes the next edge off the queue, and tries to finish it against its neighbours.
Status Advance::frontStep(Closing& closing) {
    MBE1* edge = nullptr;
    TS_TRY(front_.pop(edge));
    if (isDebugOn())
        debugStream() << " removeing MBE1 - " << edge->getId() << '\n';
    TS_TRY(setUpFrontEdge(face_, *edge, frame_));
    if (edge->needsTriangleOn(0) && edge->needsTriangleOn(1))
        TS_TRY(edge->notify(MBEEvent::Requeue));

    // A neighbour that its split leaves as long as before would be split without end; the effort bounds that too.
    do {
        const int before = front_.triangleCount();
        TS_TRY(closeOnNeighbours(front_, frame_, closing));
        if (closing == Closing::SplitFrontEdge || closing == Closing::SplitNeighbour)
            effort_.noteSetback(before, front_.triangleCount());
    } while (closing == Closing::SplitNeighbour && !effort_.isExhausted(front_.triangleCount()));
    return Status::Ok;
}

Status Advance::runTrials(bool& found) {
    const bool inPlane = face_.planeNormal.has_value();
    candidates_.reset();
    NewNodeSearch newNode(front_, frame_, trial_);
    TS_TRY(trial_.start(front_, frame_));
    for (; !found && trial_.trialIndex < Trial::kCount; trial_.next(frame_)) {
        if (!inPlane && frame_.markedEdge && trial_.trialIndex >= kFirstLateTrial) {
            frame_.lateTrial = true;
            if (trial_.isLast()) {
                TS_TRY(frame_.relaxMidPoint());
                candidates_.reset();
            }
        }
        TS_TRY(trial_.collectNearby(front_, frame_));
        TS_TRY(candidates_.rankCandidates(face_, frame_, trial_));
        TS_TRY(inPlane ? tryInPlane(found) : tryExistingNodes(found));
        if (!found && !inPlane)
            TS_TRY(newNode.makeNewNode(found));
    }
    return Status::Ok;
}

Status Advance::tryInPlane(bool& found) {
    MBE0* apex = nullptr;
    TS_TRY(choosePlanarApex(front_, frame_, trial_, candidates_, apex));
    found = apex != nullptr;
    if (found)
        TS_TRY(front_.makePlanarTriangle(frame_, *apex));
    return Status::Ok;
}

Status Advance::tryExistingNodes(bool& found) {
    const Clearance clearance(face_, frame_, trial_.near);
    const Proposal* best = nullptr;
    TS_TRY(candidates_.findFirst(
        [&](const Proposal& triangle, bool& accepted) { return clearance.checkExistingNode(triangle, accepted); },
        best));
    found = best != nullptr;
    if (found)
        TS_TRY(front_.makeTriangle(frame_, *best));
    return Status::Ok;
}

Status Advance::recover() {
    if (isDebugOn())
        debugStream() << " calling recovering MBE1 - " << frame_.frontEdge->getId() << '\n';
    const int before = front_.triangleCount();
    TS_TRY(recoverFrontEdge(front_, frame_, retrySameEdge_));
    effort_.noteSetback(before, front_.triangleCount());
    TS_TRY(restartIfExhausted());

    if (++recoveries_ % kRecoveriesPerSort == 0) {
        retrySameEdge_ = false;
        TS_TRY(front_.sortQueue());
        if (loosenAtEverySort_)
            face_.cosMin /= 2.0;
    }
    return Status::Ok;
}

// The second attempt starts from the boundary as the first one has refined it.
Status Advance::restartIfExhausted() {
    if (!effort_.isExhausted(front_.triangleCount()))
        return Status::Ok;
    if (std::exchange(restarted_, true))
        return fail(kTriangularMeshing, 0, " Face mesh failure ");
    TS_TRY(front_.releaseAllTriangles());
    if (!face_.planeNormal)
        for (MBE1* edge : front_.edges())
            setSplitLevel(*edge, 0);
    front_.growFaceBox();
    effort_.reset();
    retrySameEdge_ = false;
    return Status::Ok;
}

/// Null for a face without a surface.
const MeshAttData* beginFace(const char* entry, Topoid faceId) {
    if (isDebugOn())
        debugStream() << entry << faceId << " --------------------------------------------------- \n";
    const MeshAttData* attribute = findAttribute(faceId);
    return attribute && attribute->surface() ? attribute : nullptr;
}

} // namespace

/// A storage failure has no message of its own here: the position tells where the face stopped.
constexpr AllocationMessages kTriangulatorAllocation =
    AllocationMessages::of({})
        .with(Allocated::MBPoint, {" triangular meshing ", 0, " Cannot allocate memory for MBPoint "})
        .with(Allocated::MBE0, {" triangular meshing ", 0, " Cannot allocate memory for MBE0 "})
        .with(Allocated::MBE1, {" triangular meshing ", 0, " Cannot allocate memory for MBE1 "})
        .with(Allocated::MBE2, {" triangular meshing ", 0, " Cannot allocate memory for MBE2 "});

Status Triangle::Trian2D(const TriangulationSet& set, const Vector3& planeNormal) const {
    const MeshAttData* attribute = beginFace(" Trian2D - ", faceId_);
    if (!attribute)
        return fail();
    FaceSurface face(*attribute, planeNormal);
    return reportingAllocation(kTriangulatorAllocation, [&] { return Advance(face, set).run(); });
}

Status Triangle::Trian3D(const TriangulationSet& set, const SurfaceFit& fit) const {
    const MeshAttData* attribute = beginFace(" Trian3D - ", faceId_);
    if (!attribute)
        return fail();
    FaceSurface face(*attribute, std::nullopt);
    face.cosMin = face.planeSurface && face.relaxedAngles ? 0.0 : fit.cosMin;
    face.nearDistance2 = fit.nearDistance2;

    return reportingAllocation(kTriangulatorAllocation, [&] {
        Advance advance(face, set);
        TS_TRY(advance.prepareSurface(fit.nurbsStartUp));
        return advance.run();
    });
}

} // namespace tessara::mesher
