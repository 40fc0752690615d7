#pragma once

#include "interfaces/object_base.h"

#include <cstdint>

namespace tessara {

class TSDatabase;

/// Tells open databases apart; 0 means none.
using TSDatabaseKey = std::uint32_t;

/// Keeps the open databases and decides which is current. It deletes a database only when told to.
class TSAppObject : public TSObjectBase {
public:
    TSAppObject() : TSObjectBase(ClassId::AppObject) {}

    /// Makes a new database when `database` is null. False when the key is taken; the database is then the caller's.
    virtual bool addDatabase(TSDatabaseKey key, TSDatabase*& database) = 0;
    virtual void removeDatabase(TSDatabaseKey key, bool deleteDatabase) = 0;
    /// Fires TSCurrentDatabaseEvent while no database is current, then makes the one under `newKey` current.
    virtual void setCurrentDatabase(TSDatabaseKey previousKey, TSDatabaseKey newKey) = 0;
    virtual TSDatabaseKey getCurrentKey() const = 0;
    virtual TSDatabase* findDatabase(TSDatabaseKey key) const = 0;
};

} // namespace tessara
