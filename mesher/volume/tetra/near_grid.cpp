#include "mesher/volume/tetra/near_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessara::mesher {

namespace {

/// Fewer boxes than this are scanned; the grid pays off only over many.
constexpr std::size_t kLeastGridded = 1024;
/// At most this many cells for each box, and this many along a side.
constexpr double kMostCellsPerBox = 4.0;
constexpr int kMostPerAxis = 256;

/// The larger of the two middle values; `values` is reordered.
double middleOf(std::vector<double>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::ranges::nth_element(values, middle);
    return *middle;
}

/// How near a segment counts as passing a box: a few float roundings of its largest coordinate, well beyond the
/// rounding of a bound that `Box::segmentEntry` allows, and far beyond the error of the clip below.
double segmentSlack(const Point3& a, const Point3& b) {
    double largest = 0.0;
    for (int axis = 0; axis < 3; ++axis)
        largest = std::max({largest, std::abs(a[axis]), std::abs(b[axis])});
    return 4.0 * std::numeric_limits<float>::epsilon() * largest + std::numeric_limits<float>::min();
}

/// Whether some point of the segment lies within `slack` of the box on every axis: the slabs' parameter ranges,
/// clipped to [0, 1], have a common point.
bool passesNear(const Box& box, const Point3& a, const Point3& b, double slack) {
    if (box.isEmpty())
        return false;
    double first = 0.0, last = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double low = box.min(axis) - slack - a[axis];
        const double high = box.max(axis) + slack - a[axis];
        const double step = b[axis] - a[axis];
        if (step == 0.0) {
            if (!(low <= 0.0 && high >= 0.0))
                return false;
            continue;
        }
        const double enter = (step > 0.0 ? low : high) / step;
        const double leave = (step > 0.0 ? high : low) / step;
        first = std::max(first, enter);
        last = std::min(last, leave);
    }
    return first <= last;
}

/// The box of the segment's piece from `from` to `to`, grown by twice the slack. A box that the segment passes within
/// `slack` of overlaps the box of the piece around that point, even after both are rounded to floats.
Box pieceReach(const Point3& from, const Point3& to, double slack) {
    Box box = Box::fromPoints({from, to});
    box.inflate(2.0 * slack);
    return box;
}

bool isFinite(const Point3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

} // namespace

NearGrid::Cells NearGrid::cellsOf(const Box& box) const {
    // The same rounding for every box keeps the map monotonic, so two overlapping boxes always share a cell.
    Cells cells{};
    for (int axis = 0; axis < 3; ++axis) {
        const auto cell = [&](float value) {
            const double offset = (static_cast<double>(value) - bounds_.min(axis)) * scale_[axis];
            return static_cast<int>(std::clamp(std::floor(offset), 0.0, static_cast<double>(perAxis_[axis] - 1)));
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

// The boxes are mostly the faces and edges of a front, which lie on surfaces: cells as wide as a typical box hold a few
// boxes each, wherever the front is, while cells sized by the count alone would hold the cube root of it.
void NearGrid::layCells() {
    std::array<double, 3> extents{};
    for (int axis = 0; axis < 3; ++axis)
        extents[static_cast<std::size_t>(axis)] = static_cast<double>(bounds_.max(axis)) - bounds_.min(axis);
    sizes_.clear();
    for (const Box& box : boxes_)
        if (!box.isEmpty()) {
            double size = 0.0;
            for (int axis = 0; axis < 3; ++axis)
                size = std::max(size, static_cast<double>(box.max(axis)) - box.min(axis));
            sizes_.push_back(size);
        }
    const double mostCells = kMostCellsPerBox * static_cast<double>(std::max<std::size_t>(sizes_.size(), 1));
    double width = sizes_.empty() ? 0.0 : middleOf(sizes_);
    const auto cellsFor = [&](double w) {
        double cells = 1.0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const double along = extents[axis] > 0.0 && w > 0.0 ? std::ceil(extents[axis] / w) : 1.0;
            perAxis_[axis] = static_cast<int>(std::clamp(along, 1.0, static_cast<double>(kMostPerAxis)));
            cells *= perAxis_[axis];
        }
        return cells;
    };
    if (!(width > 0.0))
        width = std::max({extents[0], extents[1], extents[2]}) / kMostPerAxis;
    // Too many cells for the boxes: widen them until they fit, a few steps at most.
    for (double cells = cellsFor(width); cells > mostCells; cells = cellsFor(width))
        width *= std::max(1.01, std::cbrt(cells / mostCells));
    for (std::size_t axis = 0; axis < 3; ++axis)
        scale_[axis] = extents[axis] > 0.0 ? perAxis_[axis] / extents[axis] : 0.0;
}

std::size_t NearGrid::cellAt(int x, int y, int z) const {
    return (static_cast<std::size_t>(z) * static_cast<std::size_t>(perAxis_[1]) + static_cast<std::size_t>(y)) *
               static_cast<std::size_t>(perAxis_[0]) +
           static_cast<std::size_t>(x);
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
    layCells();
    const int cellCount = perAxis_[0] * perAxis_[1] * perAxis_[2];
    first_.assign(static_cast<std::size_t>(cellCount) + 1, 0);
    const auto forEachCell = [&](const Cells& c, auto&& visit) {
        for (int z = c[2]; z <= c[5]; ++z)
            for (int y = c[1]; y <= c[4]; ++y)
                for (int x = c[0]; x <= c[3]; ++x)
                    visit(static_cast<int>(cellAt(x, y, z)));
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
    cellStamp_.assign(static_cast<std::size_t>(cellCount), 0);
    query_ = 0;
}

const std::vector<int>& NearGrid::innerBoxes() {
    if (!innerListed_) {
        innerListed_ = true;
        innerBoxes_.clear();
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            if (boxes_[i].overlaps(inner_))
                innerBoxes_.push_back(static_cast<int>(i));
    }
    return innerBoxes_;
}

void NearGrid::nextStamp() {
    if (!built_)
        index();
    if (++query_ == 0) {
        std::ranges::fill(stamp_, 0U);
        std::ranges::fill(cellStamp_, 0U);
        query_ = 1;
    }
}

void NearGrid::overlapping(const Box& query, std::vector<int>& indices) {
    indices.clear();
    if (boxes_.size() < kLeastGridded) {
        // A box that meets a query inside the inner box meets the inner box, so the others can be passed over; the
        // hits come in the same order either way.
        if (holds(query)) {
            for (const int i : innerBoxes())
                if (boxes_[static_cast<std::size_t>(i)].overlaps(query))
                    indices.push_back(i);
            return;
        }
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            if (boxes_[i].overlaps(query))
                indices.push_back(static_cast<int>(i));
        return;
    }
    if (query.isEmpty())
        return;
    nextStamp();
    const Cells c = cellsOf(query);
    for (int z = c[2]; z <= c[5]; ++z)
        for (int y = c[1]; y <= c[4]; ++y)
            for (int x = c[0]; x <= c[3]; ++x) {
                const std::size_t cell = cellAt(x, y, z);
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

bool NearGrid::keepsAlongSegment(int index, const Point3& a, const Point3& b) const {
    if (!isFinite(a) || !isFinite(b))
        return true;
    const double slack = segmentSlack(a, b);
    const Box& box = boxes_[static_cast<std::size_t>(index)];
    return box.overlaps(pieceReach(a, b, slack)) && passesNear(box, a, b, slack);
}

void NearGrid::alongSegment(const Point3& a, const Point3& b, std::vector<int>& indices) {
    indices.clear();
    if (!isFinite(a) || !isFinite(b)) {
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            indices.push_back(static_cast<int>(i));
        return;
    }
    const double slack = segmentSlack(a, b);
    // A box that the segment passes within `slack` of meets the cells of the reach of the piece around that point, or
    // lies in the inner box.
    const auto reach = [&](const Point3& from, const Point3& to) { return pieceReach(from, to, slack); };
    if (boxes_.size() < kLeastGridded) {
        const Box around = reach(a, b);
        const auto keepNear = [&](int i) {
            const Box& box = boxes_[static_cast<std::size_t>(i)];
            if (box.overlaps(around) && passesNear(box, a, b, slack))
                indices.push_back(i);
        };
        if (holds(around)) {
            for (const int i : innerBoxes())
                keepNear(i);
        } else {
            for (std::size_t i = 0; i < boxes_.size(); ++i)
                keepNear(static_cast<int>(i));
        }
        return;
    }
    nextStamp();
    // The segment is walked in pieces half a cell long, each looking only at the cells of its own box that no piece
    // before it has looked at.
    const Box whole = reach(a, b);
    const Vector3 step = b - a;
    double cellsAlong = 0.0;
    for (int axis = 0; axis < 3; ++axis)
        cellsAlong = std::max(cellsAlong, std::abs(step[axis]) * scale_[static_cast<std::size_t>(axis)]);
    const int longestAxis = std::ranges::max(perAxis_);
    const int pieces = static_cast<int>(std::clamp(std::ceil(2.0 * cellsAlong), 1.0, 4.0 * longestAxis));
    for (int piece = 0; piece < pieces; ++piece) {
        const Point3 from = piece == 0 ? a : a + step * (static_cast<double>(piece) / pieces);
        const Point3 to = piece + 1 == pieces ? b : a + step * (static_cast<double>(piece + 1) / pieces);
        const Cells c = cellsOf(reach(from, to));
        for (int z = c[2]; z <= c[5]; ++z)
            for (int y = c[1]; y <= c[4]; ++y)
                for (int x = c[0]; x <= c[3]; ++x) {
                    const std::size_t cell = cellAt(x, y, z);
                    if (cellStamp_[cell] == query_)
                        continue;
                    cellStamp_[cell] = query_;
                    for (int e = first_[cell]; e < first_[cell + 1]; ++e) {
                        const int i = entries_[static_cast<std::size_t>(e)];
                        const Box& box = boxes_[static_cast<std::size_t>(i)];
                        auto& seen = stamp_[static_cast<std::size_t>(i)];
                        if (seen == query_)
                            continue;
                        seen = query_;
                        if (box.overlaps(whole) && passesNear(box, a, b, slack))
                            indices.push_back(i);
                    }
                }
    }
}

} // namespace tessara::mesher
