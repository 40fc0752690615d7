#include "framework/base/keyed_tables.h"

#include <optional>

namespace tessara {
namespace {

constexpr std::int32_t kVersionWithLoneIds = 1;

/// Writes every key followed by its value, then the key that ends the table.
template <class Entries, class WriteValue>
bool saveEntries(TSArchive& archive, const Entries& entries, WriteValue writeValue) {
    ValueKey terminator;
    for (const auto& [key, value] : entries) {
        if (key.isId(0))
            continue;
        archive.writeIdPair(key);
        writeValue(value);
        terminator.companion = key.companion;
    }
    archive.writeIdPair(terminator);
    return !archive.failed();
}

/// Nothing at the end of the table, or once the archive has failed.
std::optional<ValueKey> readKey(TSArchive& archive, std::int32_t version) {
    ValueKey key;
    if (version == kVersionWithLoneIds)
        archive.readIdAsPair(key);
    else
        archive.readIdPair(key);
    if (archive.failed() || key.isId(0))
        return std::nullopt;
    return key;
}

} // namespace

bool TSKeyedValueTable::insert(ValueKey key, std::uint32_t word) {
    const auto [entry, added] = entries_.try_emplace(key, traits_);
    if (added)
        entry->second.set(word);
    return added;
}

bool TSKeyedValueTable::save(TSArchive& archive) const {
    archive.writeULong(number_);
    return saveEntries(archive, entries_, [&archive](const TSValue& value) { archive.writeValue(value); });
}

bool TSKeyedValueTable::load(TSArchive& archive, std::int32_t version) {
    entries_.clear();
    archive.readULong(number_);
    while (const std::optional<ValueKey> key = readKey(archive, version)) {
        TSValue value(traits_);
        archive.readValue(value);
        entries_.try_emplace(*key, value); // NOLINT(bugprone-unchecked-optional-access): the loop tests the key
    }
    return !archive.failed();
}

// The lists go value by value: as text, unlike an archive's own lists, each id has a line to itself.
bool TSKeyedIdListTable::save(TSArchive& archive) const {
    return saveEntries(archive, entries_, [&archive](const TSIdList& ids) {
        archive.writeULong(static_cast<std::uint32_t>(ids.count()));
        for (const ObjectId id : ids)
            archive.writeULong(id);
    });
}

bool TSKeyedIdListTable::load(TSArchive& archive, std::int32_t version) {
    entries_.clear();
    while (const std::optional<ValueKey> key = readKey(archive, version)) {
        std::uint32_t count = 0;
        archive.readULong(count);
        if (!archive.canSupply(count))
            return false;
        TSIdList ids;
        for (ObjectId id = 0; count > 0; --count) {
            archive.readULong(id);
            ids.add(id, true);
        }
        ids.dropDuplicates();
        insert(*key, ids); // NOLINT(bugprone-unchecked-optional-access): the loop tests the key
    }
    return !archive.failed();
}

} // namespace tessara
