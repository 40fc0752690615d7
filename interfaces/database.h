#pragma once

#include "interfaces/class_id.h"
#include "interfaces/id_list.h"

#include <memory>
#include <optional>
#include <string>

namespace tessara {

class TSArchive;
class TSPersistentObject;

enum class Table { Main = 0, Second = 1 };
enum class Access { Read = 1, Write = 2 };
/// Transient objects are never saved.
enum class Lifetime { Persistent = 0, Transient = 1 };
enum class ProviderOf { BothTables = 0, MainTable = 1, SecondTable = 2 };

struct TSSystemVariable {
    std::string name;
    std::string value;
    bool readOnly = false;
};

/// A cursor over committed objects in ascending id order. It must not outlive its database.
class TSObjectIterator {
public:
    virtual ~TSObjectIterator() = default;
    /// Nothing at the end.
    virtual std::optional<ObjectId> next() = 0;
};

/// The model database: two tables of objects under ids from one counter, named groups and system variables.
/// Events fire at each operation, not at the commit. database_access.h has scoped lookups and transactions.
class TSDatabase {
public:
    virtual ~TSDatabase() = default;

    /// Locks the object until release(); null when it is absent or the lock conflicts (many readers or one writer).
    /// Inside a transaction a write lookup gives a working copy, which dies at the outermost commit. Outside one it
    /// gives the object itself, takes no lock and leads to no event.
    virtual TSPersistentObject* lookup(ObjectId id, Access access) = 0;
    virtual TSPersistentObject* lookupSecond(ObjectId id, Access access) = 0;

    /// Takes a persistent object under the id it already carries, without an event.
    virtual void insert(std::unique_ptr<TSPersistentObject> object, Table table) = 0;

    /// Takes the object under the next id. The result only says whether the event was delivered: it is false while the
    /// dispatcher is suspended, which is no failure. The id is 0 when the object could not be taken.
    virtual bool add(ObjectId& id, std::unique_ptr<TSPersistentObject> object, Lifetime lifetime) = 0;
    virtual bool addSecond(ObjectId& id, std::unique_ptr<TSPersistentObject> object, Lifetime lifetime) = 0;

    /// The class of the removed object; None when it is absent or, inside a transaction, locked.
    virtual ClassId remove(ObjectId id) = 0;
    virtual ClassId removeSecond(ObjectId id) = 0;

    /// Ends a lookup. The end of a write lock marks the object changed, fires the event and answers its class.
    virtual ClassId release(ObjectId id) = 0;
    virtual ClassId releaseSecond(ObjectId id) = 0;

    /// The id that the next addition will get.
    virtual ObjectId nextId() const = 0;

    /// Transactions nest, and only the outermost end applies or discards. Every outermost begin, the implicit one of
    /// add() and remove() too, forgets all locks. A commit answers false when an object could not be stored; it drops
    /// a working copy whose write lookup was never released.
    virtual void beginTransaction(Table table) = 0;
    virtual bool commitTransaction(Table table) = 0;
    virtual void abortTransaction(Table table) = 0;

    /// Names of groups and variables ignore case. An absent group leaves `ids` untouched.
    virtual bool getGroup(const char* name, TSIdList& ids) const = 0;
    virtual void setGroup(const char* name, const TSIdList& ids) = 0;
    virtual bool removeGroup(const char* name) = 0;

    /// The built-ins "appname", "installdirectory" and "appmode" come first, then the stored variables.
    virtual std::optional<TSSystemVariable> getVariableAt(int index) const = 0;
    virtual std::optional<TSSystemVariable> getVariable(const char* name) const = 0;
    /// A null or empty value removes the variable, even a read-only one; the name "command" runs the value as a console
    /// command. False when the variable is read-only or there is none to remove.
    virtual bool setVariable(const char* name, const char* value, bool readOnly) = 0;

    /// Saves what has been committed. False when a write fails or an object's class is not registered.
    virtual bool save(TSArchive& archive) const = 0;
    /// Replaces the whole content. A failure leaves the database empty. Either way the dispatcher ends up resumed.
    virtual bool load(TSArchive& archive) = 0;
    /// Answers whether the last event was delivered.
    virtual bool clear() = 0;

    virtual std::unique_ptr<TSObjectIterator> iterate(Table table, Lifetime lifetime) const = 0;

    /// A provider receives a table's operations in its stead. The database deletes the providers it holds when it is
    /// deleted; one that is replaced or cleared goes back to the caller.
    virtual TSDatabase* setProvider(TSDatabase* provider, ProviderOf which) = 0;
    virtual void clearProvider(ProviderOf which) = 0;
    /// For BothTables, null unless the two share their provider.
    virtual TSDatabase* getProvider(ProviderOf which) const = 0;

    virtual void setNextId(ObjectId id) = 0;
    /// The position among the stored variables, -1 when absent.
    virtual int variableIndex(const char* name) const = 0;

    /// Whether remove() would succeed now.
    virtual bool canRemove(ObjectId id) const = 0;
};

} // namespace tessara
