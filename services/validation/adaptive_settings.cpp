/*
 * Reads the adaptive loop's settings from named variables on each call, with nothing cached, and
 * prints messages on the engine's console when there is one.
 */
#include "services/validation/adaptive_settings.h"

#include "interfaces/console.h"
#include "interfaces/database_access.h"

#include <algorithm>
#include <cstdlib>

namespace tessara::validation {
namespace {

constexpr double kPercent = 0.01;

template <class T>
T readNumber(const char* name, T fallback, T scale) {
    // The fallback serves only an unset variable: text without a leading number gives 0. With
    // kPercent, "25" gives 0.25 and "12.5" gives 0.12, because atoi stops at the point.
    const std::optional<std::string> text = readVariable(name);
    return text ? static_cast<T>(std::atoi(text->c_str()) * scale) : fallback;
}

} // namespace

int readAdaptiveLoops() {
    return readNumber<int>("ADAPTIVE_LOOPS", 1, 1);
}

double readAdaptiveAccuracy() {
    return readNumber("ADAPTIVE_ACCURACY", 0.2, kPercent);
}

double readAdaptiveCutoff() {
    return std::clamp(readNumber("ADAPTIVE_CUTOFF", 0.9, kPercent), 0.0, 1.0);
}

bool selectsShareOfElements() {
    return readVariable("ADAPTIVE_SELECTION") == "ELEMENTS";
}

bool sliderOverridesAccuracy() {
    return readVariable("tsmesh slider").has_value();
}

void tellUser(const char* message) {
    if (TSConsole* console = theQel() ? theQel()->getConsole() : nullptr)
        console->print("%s", message);
}

} // namespace tessara::validation
