/*
 * Runs one clean-up pass over the boundary of a volume: it files the triangles in bins and a
 * queue, checks that the surface is closed, then resolves crossings, chooses further splits and
 * carries them out. The links attached during set-up are also handed to every split, which keeps
 * the bins and the queue current. Front marks set at the start tell the final clean-up which
 * entities came through unchanged; these get the marks by which the next pass skips them. The
 * clean-up follows a failed pass too.
 */
#include "mesher/volume/cleanup/paflo_driver.h"

#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/attributes/settings.h"
#include "mesher/entities/attach_links.h"
#include "mesher/entities/gather.h"
#include "mesher/entities/replacement.h"
#include "mesher/foundation/output.h"
#include "mesher/volume/pipeline/boundary_stats.h"
#include "mesher/volume/pipeline/fill_method.h"

namespace tessara::mesher {

namespace {

constexpr int kMaxBins = 8000;
constexpr double kTrianglesAcrossBin = 3.0;

void setLinearModes(bool on) {
    MBE1::setLinearMode(on);
    MBE2::setLinearMode(on);
}

// Without the setting, passes 0 and 1 are size controlled and pass 2 is not. A negative setting
// counts as 0, so it still leaves pass 0 controlled.
bool isSizeControlled(int passIndex) {
    constexpr double kDefaultLastPass = 1.0;
    return passIndex <= std::max(readNumberSetting("tsmesh splititermx").value_or(kDefaultLastPass), 0.0);
}

/// Printed whether or not output is on.
void complain(const char* problem) {
    if (TSConsole* console = mesherConsole())
        console->print("%s\n", problem);
    mesherOutStream() << ' ' << problem << std::endl;
}

// The stage has already run when its outcome arrives here as an argument, so its progress is
// closed at 100 after a failure too.
Status finishStage(Status outcome, const char* stageCode) {
    announceProgress(100, stageCode);
    return outcome;
}

} // namespace

// The links are members of the driver, so no triangle may keep them beyond its life. After `run`
// the queue is already empty and nothing is left to do.
PafloDriver::~PafloDriver() {
    for (MBE2* face : faceQueue_)
        face->clearLinks();
}

// The outcome is held back until cleanUp has run, so that no failure leaves links or linear modes
// behind. `changed` is set on success only; after a failure it stays false, whatever was split by
// then.
Status PafloDriver::run(double qualityLimit, const PointerList<MBE2>& boundaryFaces, bool& changed, int passIndex) {
    changed = false;
    Status outcome = Status::Ok;
    {
        // The passes split many triangles of one model face, and read no model face's list.
        const DeferredFaceRemovals removals;
        outcome = runPasses(qualityLimit, boundaryFaces, passIndex);
    }
    cleanUp();
    TS_TRY(outcome);
    changed = changed_;
    return Status::Ok;
}

Status PafloDriver::runPasses(double qualityLimit, const PointerList<MBE2>& boundaryFaces, int passIndex) {
    announceProgress(0, stage::kResolveCrossings);
    TS_TRY(setUp(qualityLimit, boundaryFaces, passIndex));
    TS_TRY(checkBoundary());
    TS_TRY(finishStage(firstPass(), stage::kResolveCrossings));

    announceProgress(0, stage::kRefineSurface);
    // Chords may stand in for the sides during the crossing test only. The second pass looks for
    // triangles with curved sides, so it needs the true shapes.
    setLinearModes(false);
    TS_TRY(finishStage(secondPass(), stage::kRefineSurface));

    announceProgress(0, stage::kCleanFaces);
    TS_TRY(finishStage(thirdPass(), stage::kCleanFaces));
    return Status::Ok;
}

Status PafloDriver::setUp(double qualityLimit, const PointerList<MBE2>& boundaryFaces, int passIndex) {
    qualityLimit_ = qualityLimit;
    firstRun_ = passIndex == 0;
    // The kit sees only corners, so it is the chords that must not cross.
    if (chosenFillMethod() == FillMethod::Kit || useLinearElements())
        setLinearModes(true);

    sizeControlled_ = isSizeControlled(passIndex);
    if (sizeControlled_) {
        const double halfDiagonal = 0.5 * modelBox().diagonal();
        sizer_.setSearchSize(getMesherParameter(Parameter::SizerSearchFactor) * halfDiagonal);
        sizer_.setTolerance(getMesherParameter(Parameter::SizerBoxFactor) * halfDiagonal);
        sizer_.setBlend(false);
    }

    BoundaryStats stats;
    TS_TRY(boundaryFaceStats(boundaryFaces, stats));
    faceBins_.setMaxBins(kMaxBins);
    faceBins_.liftBinCap(boundaryFaces.size());
    faceBins_.setBoxFactor(0.0);
    // The bins must be ready before the links are attached below, because those links file the
    // triangles in them. A mean cross of 4 asks for bins of 3 * 2 = 6.
    TS_TRY(faceBins_.init(stats.box, GenBinsXYZ::kThreeDimensions, kTrianglesAcrossBin * std::sqrt(stats.meanCross)));
    TS_TRY(attachLinksAndNotify(boundaryFaces, links_.faces));

    // Any change at an entity clears its front mark.
    for (MBE2* face : boundaryFaces) {
        face->setFrontMark(true);
        for (int i = 0; i < 3; ++i) {
            face->getMBE0(i)->setFrontMark(true);
            face->getMBE1(i)->setFrontMark(true);
        }
    }
    return Status::Ok;
}

Status PafloDriver::checkBoundary() const {
    for (const MBE1* edge : gatherMBE1sOfMBE2Queue(faceQueue_)) {
        // On a closed surface an even number of triangles meets at each edge: 2 as a rule, and 4
        // where two sheets touch, which passes as well. One triangle means a hole; 3 are reported
        // as not orientable. The first such edge ends the check.
        if (edge->faceCount() % 2 == 0)
            continue;
        complain(edge->faceCount() == 1 ? "Surface not closed" : "Surface not orientable");
        noteFailedEntity(edge->getTopoid());
        return fail();
    }
    return Status::Ok;
}

void PafloDriver::cleanUp() {
    // Off whatever they were: left on, they would put every mid-side node of the finished mesh on its chord.
    setLinearModes(false);
    while (MBE2* face = faceQueue_.popFront()) {
        face->clearLinks();
        // A mark that is still there means that nothing changed the entity during this pass.
        // Triangles and nodes are then settled by the processed mark, edges by the walk mark,
        // which gradeAreasAcross reads.
        if (face->hasFrontMark())
            face->setProcessedMark(true);
        for (MBE1* edge : face->getMBE1s())
            if (edge->hasFrontMark())
                edge->setWalkMark(true);
        for (MBE0* node : face->getMBE0s())
            if (node->hasFrontMark())
                node->setProcessedMark(true);
    }
}

Status PafloDriver::findFacesIn(const Box& box, PointerList<MBE2>& faces) const {
    return faceBins_.itemsInBoxF(box, faces, [&box](const MBE2* face) { return face->getBox().overlaps(box); });
}

Status PafloDriver::canSplit(const MBE2& face, bool& acceptable) {
    acceptable = true;
    // Stops at the first edge that refuses, since the split into four cuts all three.
    for (int i = 0; i < 3 && acceptable; ++i)
        TS_TRY(face.getMBE1(i)->checkQuadFaceQuality(acceptable));
    return Status::Ok;
}

Status PafloDriver::splitFace(MBE2& face) {
    // Read before the split, which may delete the triangle, so that a failure can still be noted
    // against its model face.
    const Topoid modelFace = face.getTopoid();
    SplitQuarters quarters;
    if (face.splitIntoFour(/*linkAllFaces=*/true, /*updateFaceLists=*/false, links_, quarters) != Status::Ok) {
        noteFailedEntity(modelFace);
        return fail();
    }
    changed_ = true;
    return Status::Ok;
}

} // namespace tessara::mesher
