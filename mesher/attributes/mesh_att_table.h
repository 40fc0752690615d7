#pragma once

#include "interfaces/topoid.h"
#include "mesher/attributes/mesh_att_data.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace tessara::mesher {

/// Owns the attributes of a run and finds them by topoid, in constant time for a host that numbers densely.
class MeshAttTable {
public:
    using Record = std::unique_ptr<MeshAttData>;

    /// Null when the id has no attribute.
    MeshAttData* find(Topoid id) const {
        const std::vector<Record>& records = dense_[topoidDimension(id)];
        return topoidNumber(id) < records.size() ? records[topoidNumber(id)].get() : findSparse(id);
    }
    bool contains(Topoid id) const { return find(id) != nullptr; }
    /// Every attribute, in order of id.
    std::vector<MeshAttData*> all() const;

    /// Refuses an id that is present; the record then stays the caller's.
    bool insert(Topoid id, Record&& record);
    /// Stores the record and hands back the one that the id had, if any.
    Record replace(Topoid id, Record record);
    /// Hands back the id's record, if any.
    Record remove(Topoid id);
    /// Hands back every record, in order of id.
    std::vector<Record> clear();
    void destroyAll();

private:
    MeshAttData* findSparse(Topoid id) const;
    Record& placeOf(Topoid id);

    /// For each dimension, indexed by the entity's number.
    std::array<std::vector<Record>, kVolumeDimension + 1> dense_;
    /// Numbers too large to index by.
    std::map<Topoid, Record> sparse_;
};

} // namespace tessara::mesher
