/*
 * Stands in front of the real kit: calls to the three entries land here, and ghs3dMesh forwards to
 * the next definition of the same name. It fetches the real points and tets at once, lets the live
 * ScriptedKit alter them, and keeps the outcome in lastRun. The two copy entries answer from
 * lastRun alone and ignore the work array they are handed, so they must follow the ghs3dMesh call
 * whose results they are to return.
 */
#include "tests/mesher/volume/pipeline/scripted_kit.h"

#include "interfaces/tet_kit.h"

#include <algorithm>
#include <dlfcn.h>

namespace tessara::testing {
namespace {

ScriptedKit* active = nullptr;
KitRun lastRun;

// The unnamed argument only lets Entry be deduced, so the cast matches the declared signature.
// RTLD_NEXT skips this program's own definition, which would otherwise call itself without end.
template <class Entry>
Entry* realEntry(Entry& /*ours*/, const char* name) {
    return reinterpret_cast<Entry*>(dlsym(RTLD_NEXT, name));
}

template <class Items, class Number>
void copyOut(const Items& items, Number* numbers) {
    for (const auto& item : items)
        numbers = std::ranges::copy(item, numbers).out;
}

} // namespace

ScriptedKit::ScriptedKit(Script script) : script_(std::move(script)) {
    // One pointer serves the whole program, so the kit constructed last receives the runs.
    active = this;
}

ScriptedKit::~ScriptedKit() {
    active = nullptr;
}

void ScriptedKit::play(KitRun& run) {
    if (script_)
        script_(run);
    // Copied after the script has run, so the record holds the altered answers.
    runs.push_back(run);
}

} // namespace tessara::testing

namespace tessara {

using std::int32_t;
using namespace testing;

void ghs3dMesh(const int32_t& runOption, const int32_t& outputUnit, int32_t* work, const int32_t& workWords,
               int32_t& nodeCount, const double* nodes, int32_t& triangleCount, const int32_t* triangles,
               int32_t& extraCount, const double* extraPoints, const double* extraValues, int32_t& listCount1,
               const int32_t* list1, int32_t& listCount2, const int32_t* list2, const int32_t& optimisationLevel,
               const float& gradation, const int32_t& printLevel, int32_t& pointCount, int32_t& tetCount,
               int32_t* report, int32_t& error) {
    KitRun& run = lastRun = {};
    run.workWords = workWords;
    run.nodeCount = nodeCount;
    // Three node numbers per triangle, copied before the real call, which takes the count by
    // mutable reference.
    run.triangles.assign(triangles, triangles + 3 * triangleCount);
    realEntry(ghs3dMesh, "ghs3dMesh")(runOption, outputUnit, work, workWords, nodeCount, nodes, triangleCount,
                                      triangles, extraCount, extraPoints, extraValues, listCount1, list1, listCount2,
                                      list2, optimisationLevel, gradation, printLevel, pointCount, tetCount, report,
                                      run.error);
    run.points.resize(std::size_t(pointCount));
    run.tets.resize(std::size_t(tetCount));
    int32_t scratch = 0;
    realEntry(ghs3dGetPoints, "ghs3dGetPoints")(work, pointCount, reinterpret_cast<double*>(run.points.data()), 0,
                                                scratch, run.copyError);
    realEntry(ghs3dGetTets, "ghs3dGetTets")(work, tetCount, reinterpret_cast<int32_t*>(run.tets.data()), 0, scratch,
                                            run.copyError);
    if (active)
        active->play(run);

    // As any kit may.
    nodeCount = triangleCount = 0;
    // The counts come from the vectors, so a script may add or drop items and the caller still
    // learns how many the copy entries will write.
    pointCount = int32_t(run.points.size());
    tetCount = int32_t(run.tets.size());
    error = run.error;
}

void ghs3dGetPoints(const int32_t*, const int32_t&, double* points, const int32_t&, int32_t&, int32_t& error) {
    copyOut(lastRun.points, points);
    error = lastRun.copyError;
}

void ghs3dGetTets(const int32_t*, const int32_t&, int32_t* tets, const int32_t&, int32_t&, int32_t& error) {
    copyOut(lastRun.tets, tets);
    error = lastRun.copyError;
}

} // namespace tessara
