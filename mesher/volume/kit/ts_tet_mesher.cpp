#include "mesher/volume/kit/ts_tet_mesher.h"

#include "interfaces/tet_kit.h"
#include "mesher/attributes/run_state.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace tessara::mesher {

namespace {

/// The error codes with which the kit asks for more memory.
constexpr std::array<std::int32_t, 17> tetMesherRetryCodes{1,     2,     3,     2000,  2001,  4000,  4001,  4002, 11000,
                                                           11001, 11002, 11003, 11004, 11005, 11006, 11007, 11008};

constexpr std::int32_t kRunOption = 0;
constexpr std::int32_t kOutputUnit = 6;
constexpr std::int32_t kOptimisationLevel = 1;
constexpr float kGradation = 1.0f;
constexpr std::int32_t kSilent = 0;

/// The hook has no context.
constinit ProgressCallback tetMesherProgressFn = nullptr;

std::int32_t saturated(std::int64_t words) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(words, std::numeric_limits<std::int32_t>::max()));
}

/// In 32-bit words.
std::int32_t tetWorkSize(std::int32_t sizeEstimate) {
    constexpr std::int64_t kWordsEach = 40, kLeastWords = 1'200'000;
    return saturated(std::max(kWordsEach * sizeEstimate, kLeastWords));
}

int forwardReport(std::int32_t code, std::int32_t value) {
    // The optimisation takes up the percentages from 72 to 85; building the entities takes the rest.
    constexpr float kOptimisingFrom = 72.0f, kOptimisingSpan = 13.0f;
    switch (code) {
    case kit_report::kStillWorking:
        return tetMesherProgressFn(0, nullptr);
    case kit_report::kPreparing:
        return tetMesherProgressFn(value, stage::kStartFill);
    case kit_report::kFilling:
        return tetMesherProgressFn(value, stage::kFillVolume);
    case kit_report::kOptimising:
        return tetMesherProgressFn(
            static_cast<int>(static_cast<float>(value) * kOptimisingSpan / 100.0f + kOptimisingFrom),
            stage::kFillVolume);
    default:
        return tetMesherProgressFn(value, "Invalid Tet Mesher Call Back...");
    }
}

} // namespace

std::int32_t tetMesherProgressHook(const std::int32_t& code, const std::int32_t& value, const std::int32_t&) {
    if (!tetMesherProgressFn || forwardReport(code, value) != 0)
        return kKitGoOn;
    setCancelFlag(true);
    return kKitStop;
}

Status TSTetMesher::init(ProgressCallback progress, const TetMesherInput& input, std::int32_t sizeEstimate) {
    tetMesherProgressFn = progress;
    ghs3dInterface = {.inputNodeCount = input.nodeCount(), .progressHook = tetMesherProgressHook};
    workWords = tetWorkSize(sizeEstimate);
    TS_TRY(allocateWork());
    return Status::Ok;
}

Status TSTetMesher::run(const TetMesherInput& input) {
    std::int32_t error = callKit(input);
    if (!runState().cancelFlag && std::ranges::count(tetMesherRetryCodes, error) > 0) {
        workWords = saturated(std::int64_t{2} * workWords);
        TS_TRY(allocateWork());
        error = callKit(input);
    }
    if (error != kKitNoError || runState().cancelFlag)
        return fail();
    TS_TRY(takePoints());
    TS_TRY(takeTets());
    TS_TRY(freeWork());
    return Status::Ok;
}

Status TSTetMesher::allocateWork() {
    // Left uninitialised: the estimate is generous, and pages that the kit never touches cost nothing.
    work.reset();
    work.reset(new (std::nothrow) std::int32_t[static_cast<std::size_t>(workWords)]);
    return work ? Status::Ok : fail();
}

std::int32_t TSTetMesher::callKit(const TetMesherInput& input) {
    // The kit may change the counts, so each run gets its own.
    std::int32_t nodeCount = input.nodeCount(), triangleCount = input.triangleCount();
    auto extraCount = static_cast<std::int32_t>(input.extraValues.size());
    auto listCount1 = static_cast<std::int32_t>(input.list1.size());
    auto listCount2 = static_cast<std::int32_t>(input.list2.size());
    std::array<std::int32_t, kKitReportWords> report{};
    std::int32_t error = kKitNoError;
    ghs3dMesh(kRunOption, kOutputUnit, work.get(), workWords, nodeCount, input.nodes.data(), triangleCount,
              input.triangles.data(), extraCount, input.extraPoints.data(), input.extraValues.data(), listCount1,
              input.list1.data(), listCount2, input.list2.data(), kOptimisationLevel, kGradation, kSilent, pointCount,
              tetCount, report.data(), error);
    return error;
}

Status TSTetMesher::takePoints() {
    pointsTaken = true;
    if (pointCount < 1)
        return Status::Ok;
    points.resize(3 * static_cast<std::size_t>(pointCount));
    std::int32_t scratch = 0, error = kKitNoError;
    ghs3dGetPoints(work.get(), pointCount, points.data(), kSilent, scratch, error);
    return error == kKitNoError ? Status::Ok : Status::Failed;
}

Status TSTetMesher::takeTets() {
    tetsTaken = true;
    if (tetCount < 1)
        return Status::Failed;
    tets.resize(4 * static_cast<std::size_t>(tetCount));
    std::int32_t scratch = 0, error = kKitNoError;
    ghs3dGetTets(work.get(), tetCount, tets.data(), kSilent, scratch, error);
    return error == kKitNoError ? Status::Ok : Status::Failed;
}

Status TSTetMesher::freeWork() {
    if (!pointsTaken || !tetsTaken)
        return Status::Failed;
    work.reset();
    return Status::Ok;
}

} // namespace tessara::mesher
