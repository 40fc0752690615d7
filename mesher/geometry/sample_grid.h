#pragma once

#include "mesher/foundation/bins_xyz.h"
#include "mesher/foundation/box.h"
#include "mesher/geometry/surface.h"

#include <optional>
#include <span>
#include <vector>

namespace tessara::mesher {

struct GridSample {
    Point3 point;
    float u;
    float v;
    int index; ///< row * columns + column

    Uv uv() const { return {u, v}; }
    Serial serial() const { return index; }
};

/// `count` evenly spaced values from one end of the range to the other.
std::vector<double> evenlySpaced(Interval range, int count);

/// Points of a surface on a grid of parameter lines, from which projections start. A row has one u, a column one v.
class SampleGrid {
public:
    SampleGrid() = default;
    /// The bins point at the samples.
    SampleGrid(const SampleGrid&) = delete;
    SampleGrid& operator=(const SampleGrid&) = delete;

    /// Samples the surface, which lies in `bounds`. `spacing` is that of the regular rows and columns; others may lie
    /// between them.
    Status build(const Surface& surface, std::span<const double> rows, std::span<const double> columns, Uv spacing,
                 const Box& bounds);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    Uv spacing() const { return spacing_; }
    std::span<const GridSample> samples() const { return samples_; }
    const GridSample& at(int row, int column) const { return samples_[row * columns_ + column]; }

    /// A tenth of the diagonal of the bounds.
    double binRadius() const { return binRadius_; }
    /// Null for a grid so small that looking at every sample is as fast.
    const BinsXYZ<GridSample>* bins() const { return bins_ ? &*bins_ : nullptr; }

    /// The least distance, counted in rows and columns, between two starts that are both worth trying.
    double startSeparation() const;
    /// The most starts that one pass of a projection tries.
    int startLimit() const;

private:
    int rows_ = 0;
    int columns_ = 0;
    Uv spacing_;
    double binRadius_ = 0.0;
    std::vector<GridSample> samples_;
    std::optional<BinsXYZ<GridSample>> bins_;
};

} // namespace tessara::mesher
