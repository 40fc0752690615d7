#include "mesher/foundation/matrix3x3.h"

#include "interfaces/archive.h"

namespace tessara::mesher {
namespace {

/// The error number of each checked operation.
enum class Access { GetColumn, GetRow, GetColumnArray, GetRowArray, SetRow, SetColumn, SetRowArray, SetColumnArray };

Status checkIndex(int index, Access access, const char* message) {
    return index >= 0 && index < 3 ? Status::Ok : fail("Matrix3X3", static_cast<int>(access), message);
}

Status checkRow(int i, Access access) {
    return checkIndex(i, access, " Row number out of range ");
}
Status checkColumn(int j, Access access) {
    return checkIndex(j, access, " Column number out of range ");
}

} // namespace

Matrix3X3 Matrix3X3::fromRows(const Vector3& row0, const Vector3& row1, const Vector3& row2) {
    Matrix3X3 matrix;
    matrix.rows_ = {row0, row1, row2};
    return matrix;
}

Status Matrix3X3::getRow(int i, Vector3& values) const {
    TS_TRY(checkRow(i, Access::GetRow));
    values = row(i);
    return Status::Ok;
}

Status Matrix3X3::getRow(int i, std::array<double, 3>& values) const {
    TS_TRY(checkRow(i, Access::GetRowArray));
    values = row(i).copyOut();
    return Status::Ok;
}

Status Matrix3X3::getColumn(int j, Vector3& values) const {
    TS_TRY(checkColumn(j, Access::GetColumn));
    values = column(j);
    return Status::Ok;
}

Status Matrix3X3::getColumn(int j, std::array<double, 3>& values) const {
    TS_TRY(checkColumn(j, Access::GetColumnArray));
    values = column(j).copyOut();
    return Status::Ok;
}

Status Matrix3X3::setRow(int i, const Vector3& values) {
    TS_TRY(checkRow(i, Access::SetRow));
    rows_[i] = values;
    return Status::Ok;
}

Status Matrix3X3::setRow(int i, const std::array<double, 3>& values) {
    TS_TRY(checkRow(i, Access::SetRowArray));
    rows_[i] = Vector3(values);
    return Status::Ok;
}

Status Matrix3X3::setColumn(int j, const Vector3& values) {
    TS_TRY(checkColumn(j, Access::SetColumn));
    storeColumn(j, values);
    return Status::Ok;
}

Status Matrix3X3::setColumn(int j, const std::array<double, 3>& values) {
    TS_TRY(checkColumn(j, Access::SetColumnArray));
    storeColumn(j, Vector3(values));
    return Status::Ok;
}

bool Matrix3X3::save(TSArchive& archive) const {
    for (const Vector3& values : rows_)
        for (int j = 0; j < 3; ++j)
            archive.writeDouble(values[j]);
    archive.writeChar(orthogonal_);
    return !archive.failed();
}

bool Matrix3X3::restore(TSArchive& archive, std::int32_t) {
    for (Vector3& values : rows_)
        for (int j = 0; j < 3; ++j)
            archive.readDouble(values[j]);
    archive.readChar(orthogonal_);
    return !archive.failed();
}

void Matrix3X3::list(PrintFunction print) const {
    print("Is Orthoganol : %d\n", static_cast<unsigned char>(orthogonal_));
    print("Data\n");
    for (const Vector3& values : rows_)
        print("%8.3lg %8.3lg %8.3lg\n", values.x, values.y, values.z);
}

void Matrix3X3::storeColumn(int j, const Vector3& values) {
    for (int i = 0; i < 3; ++i)
        rows_[i][j] = values[i];
}

} // namespace tessara::mesher
