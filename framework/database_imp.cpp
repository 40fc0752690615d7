#include "framework/database_imp.h"

#include "framework/names.h"

namespace tessara {

TSDatabaseImp::~TSDatabaseImp() {
    clear();
    if (second_.provider != main_.provider)
        delete second_.provider;
    delete main_.provider;
}

TSPersistentObject* TSDatabaseImp::lookup(ObjectId id, Access access) {
    return stamped(main_.provider ? main_.provider->lookup(id, access) : main_.own.lookup(id, access), id);
}

TSPersistentObject* TSDatabaseImp::lookupSecond(ObjectId id, Access access) {
    return stamped(second_.provider ? second_.provider->lookupSecond(id, access) : second_.own.lookup(id, access), id);
}

void TSDatabaseImp::insert(OwnedObject object, Table table) {
    if (object)
        tableOf(table).own.add(std::move(object), Lifetime::Persistent);
}

bool TSDatabaseImp::add(ObjectId& id, OwnedObject object, Lifetime lifetime) {
    const ClassId classId = object ? object->classId() : ClassId::None;
    id = store(std::move(object), Table::Main, lifetime);
    return id != 0 && fire(TSObjectEvent(id, classId, {.added = true}));
}

bool TSDatabaseImp::addSecond(ObjectId& id, OwnedObject object, Lifetime lifetime) {
    const ClassId classId = object ? object->classId() : ClassId::None;
    const auto words = object ? object->eventWords() : std::array<std::uint32_t, 2>{};
    id = store(std::move(object), Table::Second, lifetime);
    return id != 0 && fire(TSSecondTableEvent(id, classId, words, {.added = true}));
}

ClassId TSDatabaseImp::remove(ObjectId id) {
    // Handlers delete an object's dependants when they hear that it will go, so a refusal must come first.
    const TSPersistentObject* object = canRemove(id) ? lookup(id, Access::Read) : nullptr;
    if (!object)
        return ClassId::None;
    const ClassId classId = object->classId();
    release(id);
    fire(TSObjectEvent(id, classId, {.willRemove = true}));

    const ClassId removed = main_.provider ? main_.provider->remove(id) : main_.own.remove(id);
    if (removed != ClassId::None)
        fire(TSObjectEvent(id, removed, {.removed = true}));
    return removed;
}

ClassId TSDatabaseImp::removeSecond(ObjectId id) {
    std::array<std::uint32_t, 2> words{};
    if (const TSPersistentObject* object = lookupSecond(id, Access::Read)) {
        words = object->eventWords();
        releaseSecond(id);
    }
    const ClassId removed = second_.provider ? second_.provider->removeSecond(id) : second_.own.remove(id);
    if (removed != ClassId::None)
        fire(TSSecondTableEvent(id, removed, words, {.removed = true}));
    return removed;
}

ClassId TSDatabaseImp::release(ObjectId id) {
    const ClassId changed = main_.provider ? main_.provider->release(id) : main_.own.release(id);
    if (changed != ClassId::None)
        fire(TSObjectEvent(id, changed, {.changed = true}));
    return changed;
}

ClassId TSDatabaseImp::releaseSecond(ObjectId id) {
    const ClassId changed = second_.provider ? second_.provider->releaseSecond(id) : second_.own.release(id);
    if (changed != ClassId::None)
        fire(TSSecondTableEvent(id, changed, {}, {.changed = true}));
    return changed;
}

void TSDatabaseImp::beginTransaction(Table table) {
    auto& [own, provider] = tableOf(table);
    if (provider)
        provider->beginTransaction(table);
    else
        own.begin();
}

bool TSDatabaseImp::commitTransaction(Table table) {
    auto& [own, provider] = tableOf(table);
    return provider ? provider->commitTransaction(table) : own.commit();
}

void TSDatabaseImp::abortTransaction(Table table) {
    auto& [own, provider] = tableOf(table);
    if (provider)
        provider->abortTransaction(table);
    else
        own.abort();
}

bool TSDatabaseImp::getGroup(const char* name, TSIdList& ids) const {
    const int index = groupIndex(name);
    if (index >= 0)
        ids.assign(groups_.at(index).ids);
    return index >= 0;
}

void TSDatabaseImp::setGroup(const char* name, const TSIdList& ids) {
    const std::string groupName(textOrEmpty(name));
    if (const int index = groupIndex(name); index >= 0)
        groups_.at(index).ids.assign(ids);
    else
        groups_.append({groupName, ids});
    if (sameName(groupName, "visible"))
        fire(TSGroupEvent(groupName));
}

bool TSDatabaseImp::removeGroup(const char* name) {
    const int index = groupIndex(name);
    if (index >= 0)
        groups_.removeAt(index);
    return index >= 0;
}

int TSDatabaseImp::groupIndex(const char* name) const {
    return groups_.indexWhere([name](const TSGroup& group) { return sameName(group.name, textOrEmpty(name)); });
}

std::optional<TSSystemVariable> TSDatabaseImp::getVariableAt(int index) const {
    return variables_.at(index);
}

std::optional<TSSystemVariable> TSDatabaseImp::getVariable(const char* name) const {
    return variables_.get(textOrEmpty(name));
}

bool TSDatabaseImp::setVariable(const char* name, const char* value, bool readOnly) {
    return name && variables_.set(name, std::string(textOrEmpty(value)), readOnly);
}

int TSDatabaseImp::variableIndex(const char* name) const {
    return variables_.indexOf(textOrEmpty(name));
}

bool TSDatabaseImp::clear() {
    fire(TSDatabaseEvent(TSDatabaseEvent::Phase::WillUnload));
    main_.own.clear();
    second_.own.clear();
    lastId_ = 0;
    if (main_.provider)
        main_.provider->clear();
    if (second_.provider && second_.provider != main_.provider)
        second_.provider->clear();
    groups_.setCount(0);
    variables_.stored().setCount(0);
    return fire(TSDatabaseEvent(TSDatabaseEvent::Phase::WasUnloaded));
}

std::unique_ptr<TSObjectIterator> TSDatabaseImp::iterate(Table table, Lifetime lifetime) const {
    const auto& [own, provider] = tableOf(table);
    return provider ? provider->iterate(table, lifetime) : own.store().iterate(lifetime);
}

TSDatabase* TSDatabaseImp::setProvider(TSDatabase* provider, ProviderOf which) {
    if (which == ProviderOf::BothTables || which == ProviderOf::MainTable)
        main_.provider = provider;
    if (which == ProviderOf::BothTables || which == ProviderOf::SecondTable)
        second_.provider = provider;
    return getProvider(which);
}

TSDatabase* TSDatabaseImp::getProvider(ProviderOf which) const {
    switch (which) {
    case ProviderOf::BothTables:
        return main_.provider == second_.provider ? main_.provider : nullptr;
    case ProviderOf::MainTable:
        return main_.provider;
    case ProviderOf::SecondTable:
        return second_.provider;
    }
    return nullptr;
}

bool TSDatabaseImp::canRemove(ObjectId id) const {
    return main_.provider ? main_.provider->canRemove(id) : main_.own.canRemove(id);
}

TSPersistentObject* TSDatabaseImp::stamped(TSPersistentObject* object, ObjectId id) {
    if (object)
        object->stamp(this, id);
    return object;
}

ObjectId TSDatabaseImp::store(OwnedObject object, Table table, Lifetime lifetime) {
    // An id of 0, after the last one has been given, would end the table in a saved file.
    if (!object || nextId() == 0)
        return 0;
    ObjectId id = ++lastId_;
    object->stamp(this, id);

    auto& [own, provider] = tableOf(table);
    if (!provider)
        return own.add(std::move(object), lifetime) ? id : 0;
    if (table == Table::Main)
        provider->add(id, std::move(object), lifetime);
    else
        provider->addSecond(id, std::move(object), lifetime);
    return id;
}

bool TSDatabaseImp::fire(TSEvent&& event) {
    TSEventDispatcher* dispatcher = qel_.getEventDispatcher();
    return dispatcher && dispatcher->fire(event.kind(), event, Delivery::Queued);
}

} // namespace tessara
