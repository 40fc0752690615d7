/*
 * Keeps one log for the process, with the on flag held apart from the stream.
 */
#include "mesher/attributes/debug_stream.h"

#include "platform/paths.h"

#include <fstream>
#include <locale>
#include <optional>

namespace tessara::mesher {

namespace {

struct DebugLog {
    bool on = false;
    std::optional<std::ofstream> stream;

    // Replacing the stream closes any earlier file; the classic locale keeps the decimal point a
    // dot.
    void open(const std::string& fileName) { stream.emplace(nativePath(fileName)).imbue(std::locale::classic()); }
};

constinit DebugLog debugLog;

} // namespace

bool isDebugOn() {
    return debugLog.on;
}

// Opens the default file on first use but leaves the flag as it was.
std::ostream& debugStream() {
    if (!debugLog.stream)
        debugLog.open("TSMesherDebug.out");
    return *debugLog.stream;
}

void openDebugStream(const std::string& fileName) {
    debugLog.open(fileName);
    debugLog.on = true;
}

void closeDebugStream() {
    debugLog.on = false;
    debugLog.stream.reset();
}

} // namespace tessara::mesher
