/*
 * Turns the engine's stage codes and percentages into one redrawn bar or one line per stage on a
 * stream. The static callbacks find their display through a file-wide pointer, which displays save
 * and restore like a stack, so they must be destroyed in reverse order of creation. The callbacks'
 * answer also carries an interrupt back to the engine.
 */
#include "host/cli/progress_display.h"

#include "host/cli/interrupt.h"
#include "interfaces/progress.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <unistd.h>
#include <utility>

namespace tessara::host {
namespace {

constexpr std::string_view kEraseLine = "\r\033[K";
constexpr int kBarWidth = 30;
constexpr int kAll = 100;

ProgressDisplay* activeDisplay = nullptr;

/// Empty for a report that only asks whether to go on, or that says nothing a user cares about.
std::string_view stageName(const char* code) {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {stage::kMeshEdges, "meshing edges"},
        {stage::kRefineEdges, "meshing edges"},
        {stage::kMeshFaces, "meshing faces"},
        {stage::kCleanFaces, "improving the surface"},
        {stage::kResolveCrossings, "improving the surface"},
        {stage::kRefineSurface, "improving the surface"},
        {stage::kStartFill, "filling the volume"},
        {stage::kFillVolume, "filling the volume"},
        {stage::kImproveVolume, "improving the volume"},
        {stage::kReadMesh, "reading the mesh"},
        {stage::kFaceLoads, "placing loads and supports"},
        {stage::kFaceFrames, "placing loads and supports"},
        {stage::kEdgeLoads, "placing loads and supports"},
        {stage::kVertexLoads, "placing loads and supports"},
        {stage::kSolve, "solving"},
        {stage::kPost, "computing results"},
    };
    // Codes are compared by their text, not their address; a null code matches nothing and gives
    // the empty name.
    for (const auto& [known, name] : kNames)
        if (code && known == code)
            return name;
    return {};
}

} // namespace

ProgressDisplay::Style ProgressDisplay::styleFor(const std::ostream& err, bool verbose) {
    return &err == &std::cerr && isatty(STDERR_FILENO) && !verbose ? Style::Bar : Style::Lines;
}

ProgressDisplay::ProgressDisplay(std::ostream& err, Style style)
    : err_(err), style_(style), outer_(std::exchange(activeDisplay, this)) {}

ProgressDisplay::~ProgressDisplay() {
    eraseBar();
    activeDisplay = outer_;
}

int ProgressDisplay::callback(int percent, const char* stageCode) {
    if (const std::string_view name = stageName(stageCode); activeDisplay && !name.empty())
        activeDisplay->show(name, percent);
    // Asked even when nothing was shown, so a report without a known stage can still stop the
    // engine.
    return isInterrupted() ? 0 : 1;
}

int ProgressDisplay::hostCallback(int /*context1*/, int /*context2*/, int percent, const char* stageCode) {
    return callback(percent, stageCode);
}

void ProgressDisplay::show(std::string_view stage, int percent) {
    percent = std::clamp(percent, 0, kAll);
    if (style_ == Style::Lines && stage != stage_) {
        err_ << std::string(stage) + '\n';
    } else if (style_ == Style::Bar && (stage != stage_ || percent != percent_)) {
        // Integer division rounds down: 50 gives 15 marks and 99 gives 29, so the bar is full only
        // at 100.
        std::string bar(std::size_t(percent * kBarWidth / kAll), '#');
        bar.resize(kBarWidth, '.');
        // Joined into one string so that the erasing and the new bar go out in a single insertion.
        err_ << std::string(kEraseLine) + '[' + bar + "] " + std::to_string(percent) + "% " + std::string(stage);
    }
    stage_ = lastStage_ = stage;
    percent_ = percent;
}

void ProgressDisplay::note(std::string_view line) {
    eraseBar();
    err_ << line << '\n';
}

void ProgressDisplay::eraseBar() {
    // Emptying stage_ makes the next show draw the bar again even at the same stage and percent.
    // In Lines style stage_ stays, so a note does not cause the stage's line to be repeated.
    if (style_ == Style::Bar && !std::exchange(stage_, {}).empty())
        err_ << kEraseLine;
}

} // namespace tessara::host
