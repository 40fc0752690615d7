#pragma once

#include "interfaces/archive.h"
#include "interfaces/database.h"
#include "interfaces/id_list.h"
#include "interfaces/object_base.h"

#include <array>
#include <cstdint>

namespace tessara {

/// An object that a database can hold.
///
/// A change inside a transaction is made on a working copy, which is filled, and at the commit copied back, through
/// save() and load(). So a field that is not saved is lost, load() must replace the state rather than add to it, and
/// it must read exactly what save() wrote.
class TSPersistentObject : public TSObjectBase {
public:
    using TSObjectBase::TSObjectBase;

    /// Both answer true on success; false fails the whole save, load or write lookup.
    virtual bool save(TSArchive& archive) const = 0;
    virtual bool load(TSArchive& archive, std::int32_t version) = 0;

    /// The two words that the events of the second table carry for this object.
    virtual std::array<std::uint32_t, 2> eventWords() const { return {}; }

    /// Null and 0 until a database takes the object.
    TSDatabase* database() const { return database_; }
    ObjectId objectId() const { return objectId_; }
    void stamp(TSDatabase* database, ObjectId id) {
        database_ = database;
        objectId_ = id;
    }

    /// End a lookup of this object in the main or the second table.
    ClassId release() { return database_ ? database_->release(objectId_) : ClassId::None; }
    ClassId releaseSecond() { return database_ ? database_->releaseSecond(objectId_) : ClassId::None; }

private:
    TSDatabase* database_ = nullptr;
    ObjectId objectId_ = 0;
};

} // namespace tessara
