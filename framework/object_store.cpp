#include "framework/object_store.h"

namespace tessara {
namespace {

/// Remembers an id rather than a place, so objects may come and go during the walk.
class StoreIterator final : public TSObjectIterator {
public:
    explicit StoreIterator(const TSObjectStore::Objects& objects) : objects_(objects) {}

    std::optional<ObjectId> next() override {
        const auto found = last_ ? objects_.upper_bound(*last_) : objects_.begin();
        if (found == objects_.end())
            return std::nullopt;
        last_ = found->first;
        return last_;
    }

private:
    const TSObjectStore::Objects& objects_;
    std::optional<ObjectId> last_;
};

} // namespace

TSPersistentObject* TSObjectStore::find(ObjectId id) const {
    for (const Objects* objects : {&transient_, &persistent_})
        if (const auto found = objects->find(id); found != objects->end())
            return found->second.get();
    return nullptr;
}

bool TSObjectStore::put(ObjectId id, OwnedObject& object, Lifetime lifetime) {
    if (find(id))
        return false;
    (lifetime == Lifetime::Transient ? transient_ : persistent_).emplace(id, std::move(object));
    return true;
}

OwnedObject TSObjectStore::take(ObjectId id) {
    for (Objects* objects : {&transient_, &persistent_})
        if (auto node = objects->extract(id))
            return std::move(node.mapped());
    return nullptr;
}

void TSObjectStore::clear() {
    for (Objects* objects : {&persistent_, &transient_})
        while (!objects->empty())
            objects->extract(objects->begin());
}

std::unique_ptr<TSObjectIterator> TSObjectStore::iterate(Lifetime lifetime) const {
    return std::make_unique<StoreIterator>(objects(lifetime));
}

} // namespace tessara
