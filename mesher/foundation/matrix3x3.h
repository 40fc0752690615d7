#pragma once

#include "interfaces/console.h"
#include "mesher/foundation/status.h"
#include "mesher/foundation/vector3.h"

#include <array>

namespace tessara {
class TSArchive;
}

namespace tessara::mesher {

/// A 3 x 3 matrix, zero when new. As the axes of a frame it holds one axis in each row.
class Matrix3X3 {
public:
    static Matrix3X3 fromRows(const Vector3& row0, const Vector3& row1, const Vector3& row2);

    /// Unchecked access, for indices known to be 0, 1 or 2.
    const Vector3& row(int i) const { return rows_[i]; }
    Vector3 column(int j) const { return {rows_[0][j], rows_[1][j], rows_[2][j]}; }

    /// An index other than 0, 1 or 2 is reported and changes nothing.
    Status getRow(int i, Vector3& values) const;
    Status getRow(int i, std::array<double, 3>& values) const;
    Status getColumn(int j, Vector3& values) const;
    Status getColumn(int j, std::array<double, 3>& values) const;
    Status setRow(int i, const Vector3& values);
    Status setRow(int i, const std::array<double, 3>& values);
    Status setColumn(int j, const Vector3& values);
    Status setColumn(int j, const std::array<double, 3>& values);

    /// M v: takes a global vector into the frame.
    Vector3 multiply(const Vector3& v) const { return {rows_[0].dot(v), rows_[1].dot(v), rows_[2].dot(v)}; }
    /// The transpose of M times v: takes a local vector out of the frame.
    Vector3 multiplyTransposed(const Vector3& v) const {
        return {column(0).dot(v), column(1).dot(v), column(2).dot(v)};
    }

    /// These two answer true on success.
    bool save(TSArchive& archive) const;
    bool restore(TSArchive& archive, std::int32_t version = 0);
    void list(PrintFunction print) const;

private:
    void storeColumn(int j, const Vector3& values);

    std::array<Vector3, 3> rows_;
    char orthogonal_ = 0; ///< Only stored and listed.
};

} // namespace tessara::mesher
