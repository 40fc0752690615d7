/*
 * Keeps result values as a dense table of rows, each split into groups of equal length, and
 * registers two stored classes built on it. One template does the storage, archiving and range
 * queries for both, and the nodal kind adds copying from another set. The three dimensions and the
 * value block must agree: setSize and load establish that, and the row and extreme lookups index
 * by it without checking the block again.
 */
#include "host/objects/class_families.h"
#include "interfaces/archive_fields.h"
#include "interfaces/result_set.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tessara::host {
namespace {

/// The table behind both kinds of set, row after row in one block.
template <class Base>
class ValueTable : public Base {
public:
    bool save(TSArchive& archive) const override {
        return FieldWriter(archive)(rows_, groups_, valuesPerGroup_, values_);
    }

    // The fields are read in the order in which save writes them. On another version, a failed
    // read or a shape that contradicts the values, the set is left empty, so no half-read table
    // remains.
    bool load(TSArchive& archive, std::int32_t version) override {
        FieldReader read(archive);
        if (version == kStoredVersion && read(rows_, groups_, valuesPerGroup_, values_) &&
            read.require(shapeFitsValues()))
            return true;
        setSize(0, 0, 0);
        return false;
    }

    // Discards every earlier value, even when the shape stays the same, and ends spans handed out
    // by getRow. Negative sizes count as 0.
    void setSize(std::int32_t rows, std::int32_t groups, std::int32_t valuesPerGroup) override {
        rows_ = std::max(rows, 0);
        groups_ = std::max(groups, 0);
        valuesPerGroup_ = std::max(valuesPerGroup, 0);
        values_.assign(startOf(rows_), 0.0);
    }

    std::int32_t getRowCount() const override { return rows_; }
    std::int32_t getColumnCount() const override { return groups_ * valuesPerGroup_; }
    std::int32_t getGroupCount() const override { return groups_; }
    std::int32_t getValuesPerGroup() const override { return valuesPerGroup_; }

    std::span<const double> getRow(std::int32_t row) const override {
        return hasRow(row) ? std::span(values_).subspan(startOf(row), rowLength()) : std::span<const double>();
    }

    // Takes whole rows only: with 2 groups of 3 values, a span of any length but 6 is refused and
    // the row stays as it was.
    bool setRow(std::int32_t row, std::span<const double> values) override {
        if (!hasRow(row) || values.size() != rowLength())
            return false;
        std::ranges::copy(values, values_.begin() + startOf(row));
        return true;
    }

    double getMaximum(std::int32_t column) const override { return extreme(column, std::greater()); }
    double getMinimum(std::int32_t column) const override { return extreme(column, std::less()); }

private:
    bool hasRow(std::int32_t row) const { return row >= 0 && row < rows_; }
    std::size_t rowLength() const { return static_cast<std::size_t>(groups_) * valuesPerGroup_; }
    std::size_t startOf(std::int32_t row) const { return row * rowLength(); }

    // Negative sizes are ruled out first, because the products below are unsigned. The limit on
    // the row length keeps getColumnCount within its 32-bit result.
    bool shapeFitsValues() const {
        return rows_ >= 0 && groups_ >= 0 && valuesPerGroup_ >= 0 &&
               rowLength() <= std::numeric_limits<std::int32_t>::max() && startOf(rows_) == values_.size();
    }

    double extreme(std::int32_t column, auto beats) const {
        if (rows_ == 0 || column < 0 || column >= getColumnCount())
            return 0.0;
        double best = values_[column];
        // Steps down one column: with rows of 6 values, column 4 visits 4, 10, 16 and so on. The
        // column check above also ensures that the step is not 0.
        for (std::size_t i = column; i < values_.size(); i += rowLength()) {
            // A comparison would pass over a NaN, and show a sound range for values that are not.
            if (std::isnan(values_[i]))
                return values_[i];
            if (beats(values_[i], best))
                best = values_[i];
        }
        return best;
    }

    std::int32_t rows_ = 0;
    std::int32_t groups_ = 0;
    std::int32_t valuesPerGroup_ = 0;
    std::vector<double> values_;
};

class NodalValues final : public ValueTable<ResultSet> {
public:
    bool copyColumn(const ITSResultSet& source, std::int32_t column) override {
        const bool whole = column == kAllColumns;
        if (!whole && (column < 0 || column >= source.getColumnCount()))
            return false;
        // The source may be this very set.
        NodalValues copy;
        // A single column becomes a table of one group with one value, so column 4 of a 5 by 6
        // source gives 5 rows of 1.
        copy.setSize(source.getRowCount(), whole ? source.getGroupCount() : 1, whole ? source.getValuesPerGroup() : 1);
        for (std::int32_t row = 0; row < source.getRowCount(); ++row)
            copy.setRow(row, whole ? source.getRow(row) : source.getRow(row).subspan(column, 1));
        // The copy takes on this set's database and id before it replaces the set, which thus
        // keeps its own identity rather than the source's.
        copy.stamp(database(), objectId());
        *this = std::move(copy);
        return true;
    }
};

} // namespace

void registerResultSets(TSClassRegistry& registry) {
    registry.registerClass(ClassId::ResultSet, creatorOf<NodalValues>, kStoredVersion);
    registry.registerClass(ClassId::ElementValueSet, creatorOf<ValueTable<ElementValueSet>>, kStoredVersion);
}

} // namespace tessara::host
