/*
 * Builds the margin, factor and ratio rows that the failure theories share. makeSafetySet checks
 * the inputs and opens them, fillSet walks the rows and asks the caller's function for a ratio,
 * and safetyRow derives the three values from it. fillSet relies on those checks and repeats none
 * of them.
 */
#include "services/results/stress_safety/safety_set.h"

#include "interfaces/database_access.h"
#include "interfaces/trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessara::results {
namespace {

/// Smaller ratios count as this one, which caps the factor just above 10.
constexpr double kLeastRatio = 0.09999;

// A ratio of 0.5 gives factor 2 and margin 1. A ratio of 0 gives factor 10.001 and margin 9.001,
// yet is stored as 0, because only the factor uses the floor. A NaN fails the comparison, so it
// passes through to all three values.
std::array<double, safety_column::kCount> safetyRow(double ratio) {
    const double factor = 1.0 / (ratio < kLeastRatio ? kLeastRatio : ratio);
    return {factor - 1.0, factor, ratio};
}

struct OpenColumn {
    Lookup<ResultSet> set;
    std::int16_t column;
};

// Needs at least one input, equal row counts and column indices within range.
std::unique_ptr<ResultSet> fillSet(const std::vector<OpenColumn>& inputs, const FailureRatio& ratioOf) {
    auto output = createObject<ResultSet>(ClassId::ResultSet);
    if (!output)
        return nullptr;
    output->setSize(inputs.front().set->getRowCount(), safety_column::kCount);
    std::vector<double> stresses(inputs.size());
    for (std::int32_t row = 0; row < output->getRowCount(); ++row) {
        std::ranges::transform(inputs, stresses.begin(),
                               [&](const auto& in) { return in.set->getRow(row)[in.column]; });
        // Tested before the ratio is taken, since a theory that clamps at zero would turn minus
        // infinity into an unloaded node.
        const bool finite = std::ranges::all_of(stresses, [](double stress) { return std::isfinite(stress); });
        output->setRow(row, safetyRow(finite ? ratioOf(stresses) : std::numeric_limits<double>::quiet_NaN()));
    }
    return output;
}

} // namespace

std::unique_ptr<ResultSet> refuse(const char* theory, const char* reason) {
    trace(theory, reason);
    return nullptr;
}

std::unique_ptr<ResultSet> makeSafetySet(const char* theory, std::initializer_list<StressColumn> inputs,
                                         const FailureRatio& ratioOf) try {
    using std::ranges::any_of;
    if (any_of(inputs, [](const auto& input) { return input.set == 0; }))
        return refuse(theory, "Cannot process - input stresses are missing\n");
    if (any_of(inputs, [](const auto& input) { return input.column < 0; }))
        return refuse(theory, "Cannot process - negative result index\n");

    std::vector<OpenColumn> open;
    for (const StressColumn& input : inputs)
        open.push_back({lookupForRead<ResultSet>(input.set), input.column});
    // The failed lookups must be caught before the next checks, which dereference the sets.
    if (any_of(open, [](const auto& input) { return !input.set; }))
        return refuse(theory, "Cannot process - Failed lookup on input stresses\n");
    if (any_of(open, [](const auto& input) { return input.column >= input.set->getColumnCount(); }))
        return refuse(theory, "Cannot process - result index out of bounds\n");
    if (any_of(open, [&](const auto& input) { return input.set->getRowCount() != open.front().set->getRowCount(); }))
        return refuse(theory, "Cannot process - incompatible result sets\n");
    return fillSet(open, ratioOf);
} catch (const std::exception&) {
    return nullptr;
}

} // namespace tessara::results
