/*
 * Keeps each record in one of two stores chosen by its number: a vector per dimension below
 * kDenseNumbers, a map from there up. Reads and writes share that split, and a null pointer in
 * either store means that the id has no attribute.
 */
#include "mesher/attributes/mesh_att_table.h"

#include <utility>

namespace tessara::mesher {

namespace {

constexpr std::uint32_t kDenseNumbers = 1u << 20;

/// Visits the occupied places in order of id.
template <class Dense, class Sparse, class Visit>
void forEachRecord(Dense& dense, Sparse& sparse, Visit visit) {
    // The iterator runs on across dimensions, which relies on the map sorting ids by dimension,
    // then number.
    auto next = sparse.begin();
    for (int dimension = kVertexDimension; dimension <= kVolumeDimension; ++dimension) {
        for (auto& record : dense[dimension])
            if (record)
                visit(record);
        for (; next != sparse.end() && topoidDimension(next->first) == dimension; ++next)
            if (next->second)
                visit(next->second);
    }
}

} // namespace

std::vector<MeshAttData*> MeshAttTable::all() const {
    std::vector<MeshAttData*> attributes;
    forEachRecord(dense_, sparse_, [&](const Record& record) { attributes.push_back(record.get()); });
    return attributes;
}

bool MeshAttTable::insert(Topoid id, Record&& record) {
    // Checked before placeOf, so that a refusal neither moves the record nor creates a place.
    if (contains(id))
        return false;
    placeOf(id) = std::move(record);
    return true;
}

MeshAttTable::Record MeshAttTable::replace(Topoid id, Record record) {
    return std::exchange(placeOf(id), std::move(record));
}

MeshAttTable::Record MeshAttTable::remove(Topoid id) {
    // Without the check, placeOf would make a place for an absent id.
    return contains(id) ? replace(id, nullptr) : nullptr;
}

std::vector<MeshAttTable::Record> MeshAttTable::clear() {
    std::vector<Record> records;
    forEachRecord(dense_, sparse_, [&](Record& record) { records.push_back(std::move(record)); });
    destroyAll();
    return records;
}

void MeshAttTable::destroyAll() {
    for (std::vector<Record>& records : dense_)
        records.clear();
    sparse_.clear();
}

MeshAttData* MeshAttTable::findSparse(Topoid id) const {
    const auto entry = sparse_.find(id);
    return entry == sparse_.end() ? nullptr : entry->second.get();
}

MeshAttTable::Record& MeshAttTable::placeOf(Topoid id) {
    const std::uint32_t number = topoidNumber(id);
    if (number >= kDenseNumbers)
        return sparse_[id];
    std::vector<Record>& records = dense_[topoidDimension(id)];
    // Number 7 in an empty vector makes eight places, seven of them null. Growth moves the
    // pointers, not the attributes, so addresses from find stay valid.
    if (number >= records.size())
        records.resize(number + 1);
    return records[number];
}

} // namespace tessara::mesher
