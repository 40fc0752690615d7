/*
 * Words an entity as its dimension, number, kind and a rounded point, with the solid as a plain
 * phrase since it needs no number.
 */
#include "host/cli/entity_text.h"

#include <cmath>
#include <sstream>

namespace tessara::host {

// The array's order is the dimension, 0 to 3; `at` throws on others.
const char* dimensionName(int dimension) {
    static constexpr std::array kNames{"vertex", "edge", "face", "solid"};
    return kNames.at(std::size_t(dimension));
}

std::string pointText(const Xyz& point, double modelSize) {
    constexpr int kDigitsBelowSize = 6, kMostDigits = 15;
    // A size of 50 gives 10^(1 - 6), a step of 0.00001 mm. `modelSize` must be positive for the
    // logarithm.
    const double step = std::pow(10.0, std::floor(std::log10(modelSize)) - kDigitsBelowSize);
    std::ostringstream text;
    text.precision(kMostDigits);
    const char* lead = "[";
    for (const double coordinate : point) {
        text << lead << std::round(coordinate / step) * step + 0.0; // The sum turns -0 into 0.
        lead = ", ";
    }
    return text.str() + "]";
}

std::string entityText(const SolidModel& model, Topoid id) {
    const int dimension = topoidDimension(id);
    if (dimension == kVolumeDimension)
        return "the solid";
    const EntityDescription entity = model.describe(id);
    return dimensionName(dimension) + (" " + std::to_string(topoidNumber(id))) + " (" + std::string(entity.kind) +
           ", at " + pointText(entity.point, model.size()) + " mm)";
}

} // namespace tessara::host
