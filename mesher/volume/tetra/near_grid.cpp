#include "mesher/volume/tetra/near_grid.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {

namespace {

/// About one box a cell, with at most 24 cells a side.
constexpr int kMostPerAxis = 24;
/// Fewer boxes than this are scanned; the grid pays off only over many.
constexpr std::size_t kLeastGridded = 1024;

} // namespace

NearGrid::Cells NearGrid::cellsOf(const Box& box) const {
    // The same rounding for every box keeps the map monotonic, so two overlapping boxes always share a cell.
    Cells cells{};
    for (int axis = 0; axis < 3; ++axis) {
        const auto cell = [&](float value) {
            const double offset = (static_cast<double>(value) - bounds_.min(axis)) * scale_[axis];
            return static_cast<int>(std::clamp(std::floor(offset), 0.0, static_cast<double>(perAxis_ - 1)));
        };
        cells[axis] = cell(box.min(axis));
        cells[axis + 3] = cell(box.max(axis));
    }
    return cells;
}

void NearGrid::build(std::span<const Box> boxes, const Box& region, const Box& inner) {
    boxes_ = boxes;
    region_ = region;
    inner_ = inner;
    built_ = false;
    innerListed_ = false;
}

bool NearGrid::holds(const Box& query) const {
    for (int axis = 0; axis < 3; ++axis)
        if (!(query.min(axis) >= inner_.min(axis) && query.max(axis) <= inner_.max(axis)))
            return false;
    return true;
}

void NearGrid::index() {
    built_ = true;
    const std::span<const Box> boxes = boxes_;
    Box all;
    for (const Box& box : boxes)
        if (!box.isEmpty())
            all.unite(box);
    // Cells span only where the queries are; what lies beyond falls into the outer cells.
    bounds_ = region_.overlaps(all) ? region_ : all;
    const int count = static_cast<int>(boxes.size());
    perAxis_ = std::clamp(static_cast<int>(std::cbrt(static_cast<double>(count))), 1, kMostPerAxis);
    for (int axis = 0; axis < 3; ++axis) {
        const double extent = static_cast<double>(bounds_.max(axis)) - bounds_.min(axis);
        scale_[static_cast<std::size_t>(axis)] = extent > 0.0 ? perAxis_ / extent : 0.0;
    }
    const int cellCount = perAxis_ * perAxis_ * perAxis_;
    first_.assign(static_cast<std::size_t>(cellCount) + 1, 0);
    const auto forEachCell = [&](const Cells& c, auto&& visit) {
        for (int z = c[2]; z <= c[5]; ++z)
            for (int y = c[1]; y <= c[4]; ++y)
                for (int x = c[0]; x <= c[3]; ++x)
                    visit((z * perAxis_ + y) * perAxis_ + x);
    };
    spans_.resize(boxes.size());
    for (int i = 0; i < count; ++i) {
        const Box& box = boxes[static_cast<std::size_t>(i)];
        if (box.isEmpty())
            continue;
        spans_[static_cast<std::size_t>(i)] = cellsOf(box);
        forEachCell(spans_[static_cast<std::size_t>(i)],
                    [&](int cell) { ++first_[static_cast<std::size_t>(cell) + 1]; });
    }
    for (int cell = 0; cell < cellCount; ++cell)
        first_[static_cast<std::size_t>(cell) + 1] += first_[static_cast<std::size_t>(cell)];
    entries_.resize(static_cast<std::size_t>(first_.back()));
    fill_.assign(first_.begin(), first_.end() - 1);
    for (int i = 0; i < count; ++i)
        if (!boxes[static_cast<std::size_t>(i)].isEmpty())
            forEachCell(spans_[static_cast<std::size_t>(i)], [&](int cell) {
                entries_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(cell)]++)] = i;
            });
    stamp_.assign(boxes.size(), 0);
    query_ = 0;
}

void NearGrid::overlapping(const Box& query, std::vector<int>& indices) {
    indices.clear();
    if (boxes_.size() < kLeastGridded) {
        // A box that meets a query inside the inner box meets the inner box, so the others can be passed over; the
        // hits come in the same order either way.
        if (holds(query)) {
            if (!innerListed_) {
                innerListed_ = true;
                innerBoxes_.clear();
                for (std::size_t i = 0; i < boxes_.size(); ++i)
                    if (boxes_[i].overlaps(inner_))
                        innerBoxes_.push_back(static_cast<int>(i));
            }
            for (const int i : innerBoxes_)
                if (boxes_[static_cast<std::size_t>(i)].overlaps(query))
                    indices.push_back(i);
            return;
        }
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            if (boxes_[i].overlaps(query))
                indices.push_back(static_cast<int>(i));
        return;
    }
    if (!built_)
        index();
    if (query.isEmpty())
        return;
    if (++query_ == 0) {
        std::ranges::fill(stamp_, 0U);
        query_ = 1;
    }
    const Cells c = cellsOf(query);
    for (int z = c[2]; z <= c[5]; ++z)
        for (int y = c[1]; y <= c[4]; ++y)
            for (int x = c[0]; x <= c[3]; ++x) {
                const std::size_t cell = (static_cast<std::size_t>(z) * perAxis_ + y) * perAxis_ + x;
                for (int e = first_[cell]; e < first_[cell + 1]; ++e) {
                    const int i = entries_[static_cast<std::size_t>(e)];
                    auto& seen = stamp_[static_cast<std::size_t>(i)];
                    if (seen == query_)
                        continue;
                    seen = query_;
                    if (boxes_[static_cast<std::size_t>(i)].overlaps(query))
                        indices.push_back(i);
                }
            }
}

} // namespace tessara::mesher
