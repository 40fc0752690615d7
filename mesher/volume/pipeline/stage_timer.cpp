#include "mesher/volume/pipeline/stage_timer.h"

#include "interfaces/database_access.h"
#include "mesher/foundation/output.h"

#include <iomanip>

namespace tessara::mesher {

namespace {

void printTime(const char* label, std::time_t start, int logWidth = 0) {
    const auto seconds = static_cast<int>(std::difftime(std::time(nullptr), start));
    if (TSConsole* console = mesherConsole())
        console->print("\n %s: %d seconds \n", label, seconds);
    mesherOutStream() << "\n " << label << ": " << std::setw(logWidth) << seconds << " seconds " << std::endl;
}

} // namespace

StageTimer::StageTimer() : start_(std::time(nullptr)), stageStart_(start_) {
    if (const auto setting = readVariable("tsmesh timings"))
        selection_ = (*setting)[0];
}

void StageTimer::endStage(Stage stage) const {
    constexpr int kEdgeTimeWidth = 6;
    if (selection_ != static_cast<char>(stage) && selection_ != static_cast<char>(Stage::Volume))
        return;
    switch (stage) {
    case Stage::Edges:
        return printTime("Time to mesh edges", stageStart_, kEdgeTimeWidth);
    case Stage::Faces:
        return printTime("Time to mesh faces", stageStart_);
    case Stage::CleanUp:
        return printTime("Time to cleanup element faces", stageStart_);
    case Stage::Volume:
        printTime("Time to mesh volume", stageStart_);
        return printTime("Total time", start_);
    }
}

} // namespace tessara::mesher
