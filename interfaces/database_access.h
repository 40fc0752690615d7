#pragma once

#include "interfaces/database.h"
#include "interfaces/persistent_object.h"
#include "interfaces/qel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace tessara {

/// A lookup in the main table that ends with its scope. It is empty when there is no database, or the object is absent,
/// locked or not a T.
template <class T = TSPersistentObject>
class Lookup {
public:
    Lookup() = default;
    Lookup(TSDatabase* database, ObjectId id, Access access) : id_(id) {
        TSPersistentObject* found = database ? database->lookup(id, access) : nullptr;
        if (!found)
            return;
        database_ = database;
        object_ = dynamic_cast<T*>(found);
        if (!object_)
            release();
    }
    Lookup(Lookup&& other) noexcept
        : database_(std::exchange(other.database_, nullptr)), object_(std::exchange(other.object_, nullptr)),
          id_(other.id_) {}
    Lookup& operator=(Lookup&& other) noexcept {
        if (this != &other) {
            release();
            database_ = std::exchange(other.database_, nullptr);
            object_ = std::exchange(other.object_, nullptr);
            id_ = other.id_;
        }
        return *this;
    }
    ~Lookup() { release(); }

    explicit operator bool() const { return object_ != nullptr; }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }

    /// Ends the lookup early.
    void release() {
        object_ = nullptr;
        if (TSDatabase* database = std::exchange(database_, nullptr))
            database->release(id_);
    }

private:
    TSDatabase* database_ = nullptr;
    T* object_ = nullptr;
    ObjectId id_ = 0;
};

template <class T = TSPersistentObject>
Lookup<T> lookupForRead(ObjectId id, TSDatabase* database = currentDatabase()) {
    return {database, id, Access::Read};
}

template <class T = TSPersistentObject>
Lookup<T> lookupForWrite(ObjectId id, TSDatabase* database = currentDatabase()) {
    return {database, id, Access::Write};
}

/// A transaction that commits when its scope ends, and aborts when an exception ends it. Declare it before the lookups
/// made inside it, so that they are released first.
class Transaction {
public:
    explicit Transaction(TSDatabase* database = currentDatabase(), Table table = Table::Main)
        : database_(database), table_(table) {
        if (database_)
            database_->beginTransaction(table_);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() noexcept(false) {
        if (std::uncaught_exceptions() > exceptionsAtBegin_)
            abort();
        else
            commit();
    }

    /// These two end the transaction early.
    bool commit() {
        TSDatabase* database = std::exchange(database_, nullptr);
        return database && database->commitTransaction(table_);
    }
    void abort() {
        if (TSDatabase* database = std::exchange(database_, nullptr))
            database->abortTransaction(table_);
    }

private:
    TSDatabase* database_;
    Table table_;
    int exceptionsAtBegin_ = std::uncaught_exceptions();
};

/// Hands the object to the main table and answers its id; 0 when there is no object or no database.
inline ObjectId addObject(std::unique_ptr<TSPersistentObject> object, Lifetime lifetime = Lifetime::Persistent,
                          TSDatabase* database = currentDatabase()) {
    ObjectId id = 0;
    if (database && object)
        database->add(id, std::move(object), lifetime);
    return id;
}

/// The text of a system variable; nothing when it is not set or there is no database.
inline std::optional<std::string> readVariable(const char* name, const TSDatabase* database = currentDatabase()) {
    std::optional<TSSystemVariable> variable = database ? database->getVariable(name) : std::nullopt;
    if (!variable)
        return std::nullopt;
    return std::move(variable->value);
}

/// The finite number at the start of a variable's text, if one stands there.
inline std::optional<double> leadingFiniteNumber(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double number = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

/// The number at the start of a variable's text, as the engine reads a numeric setting: 0 where none stands there, or
/// none that is finite. The study reader bounds such settings by the same reading.
inline double leadingNumber(std::string_view text) {
    return leadingFiniteNumber(text).value_or(0.0);
}

} // namespace tessara
