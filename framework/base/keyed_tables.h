#pragma once

#include "interfaces/persistent_object.h"
#include "interfaces/value_key.h"
#include "interfaces/value_traits.h"

#include <map>

// Two persistent maps that a host may keep in its databases. A key whose id is 0 ends the stored form of a table, so an
// entry under such a key is not saved.

namespace tessara {

/// Version 1 stored a key as its id alone.
inline constexpr std::int32_t kKeyedTableVersion = 2;

class TSKeyedValueTable final : public TSPersistentObject {
public:
    /// The traits must outlive the table.
    explicit TSKeyedValueTable(const TSValueTraits& traits)
        : TSPersistentObject(ClassId::KeyedValueTable), traits_(traits) {}

    /// False when the key is taken.
    bool insert(ValueKey key, std::uint32_t word);
    const std::map<ValueKey, TSValue>& entries() const { return entries_; }

    std::uint32_t number() const { return number_; }
    void setNumber(std::uint32_t number) { number_ = number; }

    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t version) override;

private:
    const TSValueTraits& traits_;
    std::map<ValueKey, TSValue> entries_;
    std::uint32_t number_ = 0;
};

class TSKeyedIdListTable final : public TSPersistentObject {
public:
    TSKeyedIdListTable() : TSPersistentObject(ClassId::KeyedIdListTable) {}

    /// False when the key is taken.
    bool insert(ValueKey key, const TSIdList& ids) { return entries_.try_emplace(key, ids).second; }
    const std::map<ValueKey, TSIdList>& entries() const { return entries_; }

    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t version) override;

private:
    std::map<ValueKey, TSIdList> entries_;
};

} // namespace tessara
