/*
 * Samples a surface row by row at the given parameters and, once there are more than 150 samples,
 * sorts them into spatial bins. The limits for projection starts are worked out from the numbers
 * of rows and columns, so build has to run before they mean anything.
 */
#include "mesher/geometry/sample_grid.h"

#include "mesher/foundation/allocation_failure.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {
namespace {

constexpr std::size_t kMaxSamplesWithoutBins = 150;
constexpr int kMaxBins = 1000;
constexpr double kBinRadiusPerDiagonal = 0.1;
constexpr double kSeparationPerDiagonal = 0.075;

constexpr double kStartsPerShortSide = 1.5;
constexpr double kStartsPerSeparation = 3.0;
constexpr double kStartsPerSample = 0.05;

constexpr AllocationMessage kNoPoints{"Nurbs Surface", 0, " Cannot allocate memory for points "};

} // namespace

std::vector<double> evenlySpaced(Interval range, int count) {
    // Filling with range.max makes the last value exact, free of rounding from the steps. A count
    // of 1 gives range.max alone and never reaches the division by zero.
    std::vector<double> values(count, range.max);
    for (int i = 0; i + 1 < count; ++i)
        values[i] = range.min + i * (range.span() / (count - 1));
    return values;
}

Status SampleGrid::build(const Surface& surface, std::span<const double> rows, std::span<const double> columns,
                         Uv spacing, const Box& bounds) {
    rows_ = static_cast<int>(rows.size());
    columns_ = static_cast<int>(columns.size());
    spacing_ = spacing;
    binRadius_ = kBinRadiusPerDiagonal * bounds.diagonal();
    bins_.reset();
    samples_.clear();
    TS_TRY(reportingAllocation(AllocationMessages::of(kNoPoints), [&] {
        samples_.reserve(rows.size() * columns.size());
        return Status::Ok;
    }));
    for (double u : rows)
        for (double v : columns) {
            GridSample sample{{}, static_cast<float>(u), static_cast<float>(v), static_cast<int>(samples_.size())};
            TS_TRY(surface.evaluate({u, v}, sample.point));
            samples_.push_back(sample);
        }
    if (samples_.size() <= kMaxSamplesWithoutBins)
        return Status::Ok;

    if (bins_.emplace(kMaxBins).init(bounds, 3, binRadius_) != Status::Ok)
        return fail(kNoPoints.context, kNoPoints.number, kNoPoints.text);
    // Done once the vector is complete, because the bins keep addresses that a push_back beyond
    // the reserved size would make invalid.
    for (GridSample& sample : samples_)
        TS_TRY(bins_->addToBin(sample.point, &sample));
    return Status::Ok;
}

double SampleGrid::startSeparation() const {
    return kSeparationPerDiagonal * std::max(std::sqrt(rows_ * rows_ + columns_ * columns_), 1.0);
}

int SampleGrid::startLimit() const {
    // For 30 rows and 40 columns the separation is 0.075 * 50 = 3.75 and the candidates are 45,
    // 11.25 and 60, so the limit is 11 once the fraction is dropped.
    return static_cast<int>(
        std::min({kStartsPerShortSide * std::min(rows_, columns_), kStartsPerSeparation * startSeparation(),
                  kStartsPerSample * (rows_ * columns_)}));
}

} // namespace tessara::mesher
