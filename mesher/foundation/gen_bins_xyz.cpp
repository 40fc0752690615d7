#include "mesher/foundation/gen_bins_xyz.h"

#include "mesher/foundation/allocation_failure.h"

#include <limits>

namespace tessara::mesher {
namespace {

enum class BinError {
    LocationOutOfRange = 2,
    NoDirections = 3,
    NoMemoryFor3D = 4,
    BadAxisFor1D = 6,
    NoMemoryFor1D = 7,
    BadAxisForBounds = 8,
    QueryWithoutGrid = 11,
    NoDimension = 12,
    CannotAdjust = 13,
};

constexpr double kExtentFactor = 1.05;
/// How far, in bins, the range of a box and the track of a segment reach beyond themselves.
constexpr double kBoxOverreach = 0.5;
constexpr double kSegmentOverreach = 0.1;
constexpr int kMostAdjustments = 50;
constexpr int kMostLiftedBins = 1 << 24;
constexpr double kMostBins = std::numeric_limits<int>::max();
constexpr int kMostPresetSlots = 4;

Status failBins(BinError error, const char* message,
                const std::source_location& where = std::source_location::current()) {
    return fail("GenBinsXYZ", static_cast<int>(error), message, where);
}

double gridExtent(const BoxBounds& box, int axis, double minBinSize) {
    return std::max(minBinSize, (box[axis + 3] - box[axis]) * kExtentFactor);
}

/// The next multiple of ten above the wanted number of bins, capped.
double binsToAimFor(double wanted, int maxBins) {
    return (std::trunc(std::min<double>(maxBins, wanted) / 10) + 1) * 10;
}

} // namespace

void GenBinsXYZ::liftBinCap(int expectedItems) {
    maxBins_ = std::max(maxBins_, std::min(expectedItems, kMostLiftedBins));
    hitsAreFiltered_ = true;
}

Status GenBinsXYZ::initFromBox(const BoxBounds& box, int dimension, double minBinSize) {
    reset();
    if ((dimension == kThreeDimensions ? init3D(box, minBinSize) : init1D(box, dimension, minBinSize)) != Status::Ok) {
        reset();
        return fail();
    }
    try {
        listOfBin_.assign(static_cast<std::size_t>(axes_[0].count) * axes_[1].count * axes_[2].count, kNoList);
    } catch (const std::bad_alloc&) {
        reset();
        return failBins(dimension == kThreeDimensions ? BinError::NoMemoryFor3D : BinError::NoMemoryFor1D,
                        " Error getting memory for list for bins");
    }
    return Status::Ok;
}

Status GenBinsXYZ::init3D(const BoxBounds& box, double minBinSize) {
    const Vector3 extent(gridExtent(box, 0, minBinSize), gridExtent(box, 1, minBinSize),
                         gridExtent(box, 2, minBinSize));
    const double volume = extent.x * extent.y * extent.z;
    const double wanted = volume / (minBinSize * minBinSize * minBinSize) + 0.5;
    binSize_ = std::pow(volume / binsToAimFor(wanted, maxBins_), 1.0 / 3.0);

    const auto countAlong = [&](int axis) { return std::trunc(extent[axis] / binSize_ + 1); };
    // Rounding up makes far too many bins for a flat or slender box.
    if (const double total = countAlong(0) * countAlong(1) * countAlong(2); total > 2.0 * maxBins_)
        binSize_ *= std::sqrt(total / maxBins_);

    for (int axis = 0; axis < 3; ++axis)
        TS_TRY(adjustBins(box, axis, extent[axis], countAlong(axis)));
    return Status::Ok;
}

Status GenBinsXYZ::init1D(const BoxBounds& box, int axis, double minBinSize) {
    if (axis < 0 || axis > 2)
        return failBins(BinError::BadAxisFor1D, " Direction not correct for 1D bin initialazation");
    const double extent = gridExtent(box, axis, minBinSize);
    binSize_ = extent / binsToAimFor(extent / minBinSize, maxBins_);

    const auto count = [&] { return std::max(1.0, std::trunc(extent / binSize_ + 0.5)); };
    if (count() > 2.0 * maxBins_)
        binSize_ *= std::sqrt(count() / maxBins_);
    TS_TRY(adjustBins(box, axis, extent, count()));
    return Status::Ok;
}

/// Centres an axis of the grid on the box, adding bins until it covers the extent. A box so large or so slight that
/// its bounds or its number of bins cannot be counted fails here too, rather than lay a grid that no index can reach.
Status GenBinsXYZ::adjustBins(const BoxBounds& box, int axis, double extent, double count) {
    for (int added = 0; added < kMostAdjustments && count * binSize_ < extent; ++added)
        ++count;
    const double centre = (box[axis] + box[axis + 3]) * 0.5;
    const double length = count * binSize_;
    const double total = count * axes_[0].count * axes_[1].count * axes_[2].count;
    if (!(length >= extent && length > 0 && std::isfinite(centre + length) && total <= kMostBins))
        return failBins(BinError::CannotAdjust, " Cannot adjust bins");
    axes_[axis] = {centre - length / 2, centre + length / 2, static_cast<int>(count)};
    return Status::Ok;
}

// The item count goes with the bins: a count kept over bins that are gone would be a count of nothing.
void GenBinsXYZ::reset() {
    axes_ = {};
    listOfBin_ = std::vector<int>();
    lists_ = std::vector<std::vector<ListEntry>>();
    itemCount_ = 0;
}

void GenBinsXYZ::clearBins() {
    for (std::vector<ListEntry>& list : lists_)
        list.clear();
    itemCount_ = 0;
}

Box GenBinsXYZ::bounds() const {
    return Box::fromDoubles({axes_[0].min, axes_[1].min, axes_[2].min, axes_[0].max, axes_[1].max, axes_[2].max});
}

Status GenBinsXYZ::minMaxBox(int axis, double& lower, double& upper) const {
    if (axis < 0 || axis > 2)
        return failBins(BinError::BadAxisForBounds, " Direction is incorrect for minMaxBox");
    lower = axes_[axis].min;
    upper = axes_[axis].max;
    return Status::Ok;
}

/// The bin at a position counted in bins from the lower bound; the first one for not-a-number. A point on or beyond
/// a bound belongs to the bin at that bound: were the upper bound itself refused while the points beyond it are
/// clamped in, an item lying exactly there could be neither entered nor found.
int GenBinsXYZ::clampedIndex(int axis, double position) const {
    return position > 0 ? static_cast<int>(std::min<double>(position, axes_[axis].count - 1)) : 0;
}

Status GenBinsXYZ::binIndices(const Point3& point, std::array<int, 3>& indices) const {
    if (totalBins() == 0)
        return failBins(BinError::NoDirections, " No bin directions defined");
    for (int axis = 0; axis < 3; ++axis) {
        if (std::isnan(point[axis]))
            return failBins(BinError::LocationOutOfRange, " Bin location out of range");
        indices[axis] = clampedIndex(axis, inBins(axis, point[axis]));
    }
    return Status::Ok;
}

Status GenBinsXYZ::binNumber(const Point3& point, int& number) const {
    std::array<int, 3> indices{};
    TS_TRY(binIndices(point, indices));
    number = indices[0] + axes_[0].count * (indices[1] + axes_[1].count * indices[2]);
    return Status::Ok;
}

GenBinsXYZ::IndexRange GenBinsXYZ::clampIndexRange(int axis, double lower, double upper) const {
    if (!hitsAreFiltered_)
        return {clampedIndex(axis, inBins(axis, lower) - kBoxOverreach),
                clampedIndex(axis, inBins(axis, upper) + kBoxOverreach)};
    // A Box still contains a point that lies outside it by the rounding to float.
    constexpr double kRounding = std::numeric_limits<float>::epsilon();
    return {clampedIndex(axis, inBins(axis, lower - kRounding * std::abs(lower))),
            clampedIndex(axis, inBins(axis, upper + kRounding * std::abs(upper)))};
}

/// Appends the bins of the block, ascending.
void GenBinsXYZ::binsOfRange(const IndexBlock& block, BinNumbers& bins) const {
    for (int k = block[2].first; k <= block[2].last; ++k)
        for (int j = block[1].first; j <= block[1].last; ++j)
            for (int i = block[0].first; i <= block[0].last; ++i)
                bins.push_back(i + axes_[0].count * (j + axes_[1].count * k));
}

Status GenBinsXYZ::getBins(const Point3& centre, double halfWidth, BinNumbers& bins) const {
    if (totalBins() == 0)
        return failBins(BinError::QueryWithoutGrid, " Invalid direction on getting bins");
    IndexBlock block{};
    for (int axis = 0; axis < 3; ++axis)
        block[axis] = clampIndexRange(axis, centre[axis] - halfWidth, centre[axis] + halfWidth);
    bins.clear();
    binsOfRange(block, bins);
    return Status::Ok;
}

Status GenBinsXYZ::boxBins(const BoxBounds& box, BinNumbers& bins) const {
    if (totalBins() == 0)
        return failBins(BinError::QueryWithoutGrid, " Invalid direction on getting bins");
    double squaredDiagonal = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (const double side = box[axis + 3] - box[axis]; std::isfinite(side))
            squaredDiagonal += side * side;
    const double margin = marginFactor_ * std::sqrt(squaredDiagonal);

    IndexBlock block{};
    for (int axis = 0; axis < 3; ++axis)
        block[axis] = clampIndexRange(axis, box[axis] - margin, box[axis + 3] + margin);
    bins.clear();
    binsOfRange(block, bins);
    return Status::Ok;
}

void GenBinsXYZ::binsAround(const Point3& point, BinNumbers& bins) const {
    IndexBlock block{};
    for (int axis = 0; axis < 3; ++axis) {
        const double position = inBins(axis, point[axis]);
        block[axis] = {clampedIndex(axis, position - kSegmentOverreach),
                       clampedIndex(axis, position + kSegmentOverreach)};
    }
    binsOfRange(block, bins);
}

// The bins of both ends are taken as well as those at the planes crossed between them: a segment that crosses no
// plane would otherwise be in no bin at all, and no query would find it.
Status GenBinsXYZ::segmentBins(const Point3& p0, const Point3& p1, BinNumbers& bins) const {
    if (totalBins() == 0)
        return failBins(BinError::NoDimension, " No dimension");
    bins.clear();
    binsAround(p0, bins);
    binsAround(p1, bins);

    // Between its ends the segment changes bins only at the planes that separate them.
    const Vector3 direction = p1 - p0;
    for (int axis = 0; axis < 3; ++axis) {
        const int start = clampedIndex(axis, inBins(axis, p0[axis]));
        const int end = clampedIndex(axis, inBins(axis, p1[axis]));
        for (int plane = std::min(start, end) + 1; plane <= std::max(start, end); ++plane) {
            const double t = (axes_[axis].min + plane * binSize_ - p0[axis]) / direction[axis];
            binsAround(p0 + direction * std::clamp(t, 0.0, 1.0), bins);
        }
    }
    std::ranges::sort(bins);
    bins.erase(std::unique(bins.begin(), bins.end()), bins.end());
    return Status::Ok;
}

Status GenBinsXYZ::updatePointBin(Update update, const Point3& point, ListEntry entry) {
    int number = 0;
    TS_TRY(binNumber(point, number));
    updateBin(update, number, entry);
    return Status::Ok;
}

Status GenBinsXYZ::walkBoxBins(Update update, const BoxBounds& box, ListEntry entry) {
    BinNumbers bins;
    TS_TRY(boxBins(box, bins));
    for (const int number : bins)
        updateBin(update, number, entry);
    return Status::Ok;
}

Status GenBinsXYZ::walkSegmentBins(Update update, const Point3& p0, const Point3& p1, ListEntry entry) {
    BinNumbers bins;
    TS_TRY(segmentBins(p0, p1, bins));
    for (const int number : bins)
        updateBin(update, number, entry);
    return Status::Ok;
}

/// The bin's list, with room for one more item. A bin's list is made with its first item, and both the first room and
/// the least growth are held to a few slots before the list doubles: most bins of a fine grid stay empty or hold a
/// handful of items, and twenty slots for each bin would take more memory than the items.
/// A bin whose list cannot grow fails as a list does, with the bins' initial length as the number of a first
/// allocation.
std::vector<ListEntry>& GenBinsXYZ::listFor(int number) {
    const bool first = listOfBin_[number] == kNoList || lists_[listOfBin_[number]].capacity() == 0;
    try {
        if (listOfBin_[number] == kNoList) {
            lists_.emplace_back();
            listOfBin_[number] = static_cast<int>(lists_.size()) - 1;
        }
        std::vector<ListEntry>& list = lists_[listOfBin_[number]];
        if (list.size() == list.capacity()) {
            const std::size_t preset = std::clamp(first ? listInitialSize_ : listGrowStep_, 1, kMostPresetSlots);
            list.reserve(list.size() + std::max(list.size(), preset));
        }
        return list;
    } catch (const std::bad_alloc&) {
        throwReportedAllocationFailure(
            {"GenPointerList", first ? listInitialSize_ : 0, " Cannot allocate list memory"});
    }
}

void GenBinsXYZ::updateBin(Update update, int number, ListEntry entry) {
    const std::span<const ListEntry> held = binList(number);
    // A new item is mostly the youngest, and so belongs at the end.
    const SearchResult place = held.empty() || held.back() < entry ? SearchResult{false, static_cast<int>(held.size())}
                                                                   : binarySearch(held, entry);
    if (update == Update::Add && !place.found) {
        std::vector<ListEntry>& list = listFor(number);
        list.insert(list.begin() + place.position, entry);
        ++itemCount_;
    } else if (update == Update::Subtract && place.found) {
        std::vector<ListEntry>& list = lists_[listOfBin_[number]];
        list.erase(list.begin() + place.position);
        if (list.empty())
            list = std::vector<ListEntry>();
        --itemCount_;
    }
}

void GenBinsXYZ::gatherItems(const BinNumbers& bins, GenPointerList& items) const {
    items.reset();
    for (const int number : bins)
        items.appendAll(binList(number));
    items.sortUnique();
}

} // namespace tessara::mesher
