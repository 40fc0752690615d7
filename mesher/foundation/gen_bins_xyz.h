#pragma once

#include "mesher/foundation/box.h"
#include "mesher/foundation/gen_pointer_list.h"
#include "mesher/foundation/small_vector.h"
#include "mesher/foundation/status.h"

#include <array>
#include <span>
#include <vector>

namespace tessara::mesher {

/// The untyped grid behind BinsXYZ: equal cubic bins over a box, each holding its items once, ascending by serial.
/// Whatever lies outside the grid belongs to the nearest bin. An empty bin costs four bytes.
class GenBinsXYZ {
public:
    /// As the dimension of `init`: a grid in space. 0, 1 and 2 give a row of bins along that axis.
    static constexpr int kThreeDimensions = 3;
    static constexpr int kDefaultMaxBins = 1000;
    /// Ascending and distinct.
    using BinNumbers = SmallVector<int, 128>;

    /// The grid gets about `maxBins` bins at most; rounding up along each axis can add to that.
    explicit GenBinsXYZ(int maxBins = kDefaultMaxBins) : maxBins_(maxBins) {}

    /// Make the settings before `init`: an item must leave by the same rules by which it came.
    void setMaxBins(int maxBins) { maxBins_ = maxBins; }
    /// For callers that test every hit exactly against their query and so do not care which other candidates come
    /// back. Raises the cap to the number of items expected, and stops boxes from reaching half a bin further.
    /// Such callers usually want a box factor of 0 as well.
    void liftBinCap(int expectedItems);
    /// Boxes, entered or asked for, grow on every side by this factor times their diagonal; 0.1 at first.
    void setBoxFactor(double factor) { marginFactor_ = factor; }
    /// The room that a bin takes with its first item, and the least that it adds. Both are capped to a few slots,
    /// from where a bin doubles.
    void setListInitialSize(int size) { listInitialSize_ = size; }
    void setListGrowStep(int step) { listGrowStep_ = step; }

    /// Lays an empty grid, centred on the box and 5 % larger, whose bins are about `minBinSize` wide unless the cap
    /// makes them wider. A failure leaves no bins.
    Status init(const Box& box, int dimension, double minBinSize) {
        return initFromBox(box.toDoubles(), dimension, minBinSize);
    }
    Status initFromBox(const BoxBounds& box, int dimension, double minBinSize);
    /// Frees the grid and keeps the settings.
    void reset();
    /// Empties every bin.
    void clearBins();

    int totalBins() const { return static_cast<int>(listOfBin_.size()); }
    /// The items held; one that is in k bins counts k times.
    int binCount() const { return itemCount_; }
    Box bounds() const;
    /// The grid's lower and upper bound along an axis.
    Status minMaxBox(int axis, double& lower, double& upper) const;
    /// The indices of a point's bin along x, y and z.
    Status binIndices(const Point3& point, std::array<int, 3>& indices) const;
    /// Bins are numbered with x running fastest.
    Status binNumber(const Point3& point, int& number) const;
    std::span<const ListEntry> binList(int number) const {
        const int list = listOfBin_[number];
        return list == kNoList ? std::span<const ListEntry>() : lists_[list];
    }

    /// The bins of the cube of that half width around the centre.
    Status getBins(const Point3& centre, double halfWidth, BinNumbers& bins) const;
    /// The bins of a box and its margin. A side may be infinite.
    Status boxBins(const BoxBounds& box, BinNumbers& bins) const;
    /// Every bin that the segment touches, and those it passes within a tenth of a bin where it ends or changes bins.
    Status segmentBins(const Point3& p0, const Point3& p1, BinNumbers& bins) const;

    enum class Update { Add, Subtract };
    Status updatePointBin(Update update, const Point3& point, ListEntry entry);
    Status walkBoxBins(Update update, const BoxBounds& box, ListEntry entry);
    Status walkSegmentBins(Update update, const Point3& p0, const Point3& p1, ListEntry entry);
    /// Replaces the list by the items of the bins, each once, ascending.
    void gatherItems(const BinNumbers& bins, GenPointerList& items) const;

private:
    static constexpr int kNoList = -1;

    /// The division of one axis. An axis that the grid does not divide has one bin and no bounds.
    struct Axis {
        double min = HUGE_VAL;
        double max = -HUGE_VAL;
        int count = 1;
    };
    struct IndexRange {
        int first;
        int last;
    };
    using IndexBlock = std::array<IndexRange, 3>;

    Status init3D(const BoxBounds& box, double minBinSize);
    Status init1D(const BoxBounds& box, int axis, double minBinSize);
    Status adjustBins(const BoxBounds& box, int axis, double extent, double count);

    double inBins(int axis, double coordinate) const { return (coordinate - axes_[axis].min) / binSize_; }
    int clampedIndex(int axis, double position) const;
    IndexRange clampIndexRange(int axis, double lower, double upper) const;
    void binsOfRange(const IndexBlock& block, BinNumbers& bins) const;
    void binsAround(const Point3& point, BinNumbers& bins) const;
    void updateBin(Update update, int number, ListEntry entry);
    std::vector<ListEntry>& listFor(int number);

    int maxBins_;
    double marginFactor_ = 0.1;
    bool hitsAreFiltered_ = false;
    int listInitialSize_ = 20;
    int listGrowStep_ = 10;

    std::array<Axis, 3> axes_;
    double binSize_ = 0;
    std::vector<int> listOfBin_; ///< For each bin its place in `lists_`, or kNoList until it gets an item.
    std::vector<std::vector<ListEntry>> lists_;
    int itemCount_ = 0;
};

} // namespace tessara::mesher
