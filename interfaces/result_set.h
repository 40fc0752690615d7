#pragma once

#include "interfaces/answering.h"
#include "interfaces/persistent_object.h"

#include <cstdint>
#include <span>

namespace tessara {

/// A table of doubles with a row for each node or each element. A row is one or more equal groups of values: the
/// stresses of a 10-node element are ten groups of six.
class ITSResultSet : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("B44DF0A6-CAEC-11D0-9FA2-080036830803");

    /// Discards the content; every value is then 0.
    virtual void setSize(std::int32_t rows, std::int32_t groups, std::int32_t valuesPerGroup) = 0;
    void setSize(std::int32_t rows, std::int32_t columns) { setSize(rows, 1, columns); }

    virtual std::int32_t getRowCount() const = 0;
    /// The length of a whole row.
    virtual std::int32_t getColumnCount() const = 0;
    virtual std::int32_t getGroupCount() const = 0;
    virtual std::int32_t getValuesPerGroup() const = 0;

    /// Borrowed; empty when there is no such row.
    virtual std::span<const double> getRow(std::int32_t row) const = 0;
    /// False, and nothing is written, unless the row exists and has exactly that length.
    virtual bool setRow(std::int32_t row, std::span<const double> values) = 0;

    /// NaN when the column holds one; 0 when the column is missing or empty.
    virtual double getMaximum(std::int32_t column) const = 0;
    virtual double getMinimum(std::int32_t column) const = 0;

protected:
    ~ITSResultSet() = default;
};

/// Values at the nodes of a mesh.
class ResultSet : public Answering<TSPersistentObject, ITSResultSet> {
public:
    static constexpr std::int32_t kAllColumns = -1;

    ResultSet() : Answering(ClassId::ResultSet) {}

    /// Becomes a copy of one column of the source, or of all. False, and unchanged, when there is no such column.
    virtual bool copyColumn(const ITSResultSet& source, std::int32_t column) = 0;
};

/// Values of the elements of a mesh.
class ElementValueSet : public Answering<TSPersistentObject, ITSResultSet> {
public:
    ElementValueSet() : Answering(ClassId::ElementValueSet) {}
};

} // namespace tessara
