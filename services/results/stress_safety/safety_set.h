#pragma once

#include "interfaces/calculations.h"

#include <functional>
#include <initializer_list>

namespace tessara::results {

/// One column of a stress set in the database.
struct StressColumn {
    ObjectId set = 0;
    std::int16_t column = 0;
};

/// The share of its strength that a node uses, from its value in each input column.
using FailureRatio = std::function<double(std::span<const double> stresses)>;

/// A row of margin, factor and ratio for each row of the inputs, all NaN where a stress is not finite. Null when the
/// inputs are missing or do not fit; `theory` then names the caller in the trace.
std::unique_ptr<ResultSet> makeSafetySet(const char* theory, std::initializer_list<StressColumn> inputs,
                                         const FailureRatio& ratioOf);

/// Leaves the reason in the trace and answers no set.
std::unique_ptr<ResultSet> refuse(const char* theory, const char* reason);

} // namespace tessara::results
