#pragma once

#include "framework/array.h"
#include "framework/object_table.h"
#include "framework/variables.h"
#include "interfaces/database.h"
#include "interfaces/events.h"

#include <array>
#include <string>

namespace tessara {

struct TSGroup {
    std::string name;
    TSIdList ids;
};

/// Saving and loading are in database_stream.cpp.
class TSDatabaseImp final : public TSDatabase {
public:
    explicit TSDatabaseImp(TSQel& qel)
        : qel_(qel), main_{TSObjectTable(qel)}, second_{TSObjectTable(qel)}, variables_(qel) {}
    TSDatabaseImp(const TSDatabaseImp&) = delete;
    TSDatabaseImp& operator=(const TSDatabaseImp&) = delete;
    ~TSDatabaseImp() override;

    TSPersistentObject* lookup(ObjectId id, Access access) override;
    TSPersistentObject* lookupSecond(ObjectId id, Access access) override;
    void insert(OwnedObject object, Table table) override;
    bool add(ObjectId& id, OwnedObject object, Lifetime lifetime) override;
    bool addSecond(ObjectId& id, OwnedObject object, Lifetime lifetime) override;
    ClassId remove(ObjectId id) override;
    ClassId removeSecond(ObjectId id) override;
    ClassId release(ObjectId id) override;
    ClassId releaseSecond(ObjectId id) override;
    ObjectId nextId() const override { return lastId_ + 1; }
    void beginTransaction(Table table) override;
    bool commitTransaction(Table table) override;
    void abortTransaction(Table table) override;

    bool getGroup(const char* name, TSIdList& ids) const override;
    void setGroup(const char* name, const TSIdList& ids) override;
    bool removeGroup(const char* name) override;
    std::optional<TSSystemVariable> getVariableAt(int index) const override;
    std::optional<TSSystemVariable> getVariable(const char* name) const override;
    bool setVariable(const char* name, const char* value, bool readOnly) override;

    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive) override;
    bool clear() override;
    std::unique_ptr<TSObjectIterator> iterate(Table table, Lifetime lifetime) const override;

    TSDatabase* setProvider(TSDatabase* provider, ProviderOf which) override;
    void clearProvider(ProviderOf which) override { setProvider(nullptr, which); }
    TSDatabase* getProvider(ProviderOf which) const override;

    void setNextId(ObjectId id) override { lastId_ = id - 1; }
    int variableIndex(const char* name) const override;
    bool canRemove(ObjectId id) const override;

    /// -1 when the group is absent.
    int groupIndex(const char* name) const;
    const TSArray<TSGroup>& groups() const { return groups_; }

private:
    struct ForwardedTable {
        TSObjectTable own;
        /// Owned; when set, it stands in for the table. Both tables may have the same one.
        TSDatabase* provider = nullptr;
    };

    ForwardedTable& tableOf(Table table) { return table == Table::Main ? main_ : second_; }
    const ForwardedTable& tableOf(Table table) const { return table == Table::Main ? main_ : second_; }
    TSPersistentObject* stamped(TSPersistentObject* object, ObjectId id);
    /// Gives the object its id and hands it to the table or its provider; 0 when the id is not free.
    ObjectId store(OwnedObject object, Table table, Lifetime lifetime);
    bool fire(TSEvent&& event);

    bool loadContent(TSArchive& archive);
    bool loadGroups(TSArchive& archive);
    bool loadVariables(TSArchive& archive);
    bool loadObjects(TSArchive& archive, TSObjectTable& table);

    TSQel& qel_;
    ForwardedTable main_;
    ForwardedTable second_;
    ObjectId lastId_ = 0;
    TSArray<TSGroup> groups_;
    SystemVariables variables_;
};

} // namespace tessara
