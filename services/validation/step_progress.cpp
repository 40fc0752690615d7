#include "services/validation/step_progress.h"

#include "interfaces/database_access.h"
#include "platform/message_queue.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string_view>

namespace tessara::validation {
namespace {

std::int64_t systemClock() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

struct ProgressState {
    HostProgressCallback hostCallback = nullptr;
    /// What the host gets as its first two arguments. Nothing sets them.
    int context1 = 0;
    int context2 = 0;
    int lastAnswer = 1;
    /// 0, so that the first report pumps.
    std::int64_t lastPumpTime = 0;
    int hostEditionFlag = 0;
    ProgressClock clock = systemClock;
};

ProgressState progress;

struct Edition {
    std::string_view name;
    int flag;
};

/// Compared exactly, letter case too, in this order.
constexpr std::array kEditions{Edition{"Tessara for Vantrel", 1}, Edition{"Tessara for Quorin", 0},
                               Edition{"Brevane", 1}, Edition{"TessaraNP", 1}};

int editionFlagOf(std::string_view appName) {
    const auto edition = std::ranges::find(kEditions, appName, &Edition::name);
    return edition == kEditions.end() ? 0 : edition->flag;
}

void readHostEdition() {
    const TSDatabase* database = currentDatabase();
    const auto appName = database ? database->getVariable("appname") : std::nullopt;
    progress.hostEditionFlag = appName ? editionFlagOf(appName->value) : 0;
}

} // namespace

void setProgressCallback(HostProgressCallback callback) {
    progress.hostCallback = callback;
    readHostEdition();
}

int reportProgress(int percent, const char* stageCode) {
    percent = std::clamp(percent, 0, 100);
    progress.lastAnswer =
        progress.hostCallback ? progress.hostCallback(progress.context1, progress.context2, percent, stageCode) : 1;
    if (const std::int64_t now = progress.clock(); now - progress.lastPumpTime >= 1) {
        pumpMessages();
        progress.lastPumpTime = now;
    }
    return progress.lastAnswer;
}

int stepProgress(int percent, const char* stageCode) {
    return reportProgress(percent, stageCode);
}

void pumpMessages() {
    while (dispatchHostMessage()) {
    }
}

int hostEditionFlag() {
    return progress.hostEditionFlag;
}

void setProgressClock(ProgressClock clock) {
    progress.clock = clock ? clock : systemClock;
}

void resetProgress() {
    const ProgressClock clock = progress.clock;
    progress = ProgressState{};
    progress.clock = clock;
}

} // namespace tessara::validation
