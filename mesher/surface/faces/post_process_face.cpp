/*
 * Improves a face's triangles in cycles of node removal, edge swaps and smoothing, with at most
 * one repair of bad triangles. A single `FaceSwapper` holds the face throughout, and the passes
 * are its member functions, run one by one through `runPass`. The modified flag on `MBE2` tells
 * whether a pass did anything, which decides both whether to smooth and whether to start another
 * cycle. Smoothing limits are stored as mesher parameters before the first pass.
 */
#include "mesher/surface/faces/post_process_face.h"

#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/smoothing_passes.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/output.h"
#include "mesher/surface/swapper/face_swapper.h"

namespace tessara::mesher {

namespace {

// Bounds the work when passes keep undoing each other's changes. Reaching the bound still returns
// Ok.
constexpr int kMaxCycles = 20;
/// The relative gain in quality below which the smoothing of a face stops.
constexpr double kSmoothingGainLimit = 0.005;

using Pass = Status (FaceSwapper::*)();

void printLine(const char* text) {
    if (!outputEnabled())
        return;
    if (TSConsole* console = mesherConsole())
        console->print("%s\n", text);
    mesherOutStream() << text << std::endl;
}

void printTableHead() {
    printLine("\n                      Post Processing ");
    printLine("            previous                   current ");
    printLine("      average      minimum      average      minimum ");
    printLine("      -------      -------      -------      ------- ");
}

void setSmoothingLimits(double sizeMeasure) {
    // The move is stored squared. With a factor of 0.001 and a size of 50 the least move is 0.05,
    // stored as 0.0025.
    const double minMove = getMesherParameter(Parameter::SmoothingToleranceFactor) * sizeMeasure;
    setMesherParameter(Parameter::MinSquaredSmoothingMove, minMove * minMove);
    setMesherParameter(Parameter::SmoothingImprovementLimit, kSmoothingGainLimit);
}

Status smoothNodes(const FaceSwapper& swapper) {
    if (swapper.triangles().empty())
        return Status::Ok;
    // The quality comes through a callback, so that it can be measured afresh from the swapper's
    // current triangles.
    return smoothInPasses(swapper.nodeIds(),
                          [&] { return QualityStatistics::of(swapper.triangles(), &MBE2::getQuality); });
}

/// Raises `changed`, and smooths, when the pass has changed the face.
Status runPass(FaceSwapper& swapper, Pass pass, bool& changed) {
    // The flag is shared by all triangles, so it is cleared first; otherwise a change made by an
    // earlier pass would count for this one.
    MBE2::setModifiedFlag(false);
    TS_TRY((swapper.*pass)());
    TS_TRY(checkCancel());
    if (MBE2::wasModified()) {
        // `changed` is only ever raised here, so an idle pass cannot hide what an earlier pass of
        // the cycle did.
        changed = true;
        TS_TRY(smoothNodes(swapper));
    }
    return Status::Ok;
}

Status runCycle(FaceSwapper& swapper, bool collapseSlivers, bool& changed) {
    TS_TRY(checkCancel());
    TS_TRY(runPass(swapper, &FaceSwapper::removeValence4Nodes, changed));
    TS_TRY(runPass(swapper, &FaceSwapper::valenceSwaps, changed));
    TS_TRY(runPass(swapper, &FaceSwapper::delaunaySwaps, changed));
    if (collapseSlivers)
        TS_TRY(runPass(swapper, &FaceSwapper::collapseSliverEdges, changed));
    return checkCancel();
}

Status repair(FaceSwapper& swapper, bool& changed) {
    printLine("\n                 Fixing face mesh ");
    MBE2::setModifiedFlag(false);
    // There is no front now for the splits to keep up.
    setMesherOption(Option::SurfaceMode, false);
    // The status is held back until the surface mode is on again; returning at once on a failure
    // would leave it off for the caller.
    const Status status = swapper.fixBadTriangles();
    setMesherOption(Option::SurfaceMode, true);
    TS_TRY(status);

    changed = MBE2::wasModified();
    return changed ? smoothNodes(swapper) : Status::Ok;
}

Status improveFaceMesh(Topoid face, double sizeMeasure, FaceImprovement options, const Sizer* sizer) {
    setSmoothingLimits(sizeMeasure);
    FaceSwapper swapper;
    TS_TRY(swapper.setUpFace(face, sizer));
    TS_TRY(swapper.removeValence3Nodes());
    if (options.collapseSlivers)
        TS_TRY(swapper.collapseSliverEdges());
    printTableHead();
    TS_TRY(smoothNodes(swapper));

    bool repaired = false;
    bool changed = true;
    for (int cycle = 0; changed && cycle < kMaxCycles; ++cycle) {
        changed = false;
        TS_TRY(runCycle(swapper, options.collapseSlivers, changed));
        // `continue` goes back to the loop's test, so an idle cycle ends the loop here when the
        // repair has been used or the worst quality reaches the limit. With a limit of 0.2, an
        // idle cycle at 0.1 goes on to the repair instead.
        if (changed || repaired || swapper.worstQuality() >= getMesherParameter(Parameter::MinTriangleQuality))
            continue;
        repaired = true;
        // A repair that changes something sets `changed` and so earns further cycles, if the bound
        // allows; one that changes nothing ends the loop.
        TS_TRY(repair(swapper, changed));
        if (!changed && options.failIfUnfixed)
            return fail();
    }
    return Status::Ok;
}

} // namespace

Status postProcessFaceMesh(Topoid face, double sizeMeasure, FaceImprovement options, const Sizer* sizer) {
    return reportingAllocation(kSwapperAllocation, [&] { return improveFaceMesh(face, sizeMeasure, options, sizer); });
}

} // namespace tessara::mesher
