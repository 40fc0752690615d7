#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace tessara::mesher {

/// The live entities of one class by id. Ids are handed out in sequence, so the map is an array with holes.
template <class Entity>
class MBEIdMap {
public:
    /// Walks in ascending id order. Entities may be deleted and made during a walk; new ones are met too.
    class Iterator {
    public:
        using value_type = Entity*;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(const std::vector<Entity*>& slots) : slots_(&slots) { skipHoles(); }

        Entity* operator*() const { return (*slots_)[id_]; }
        Iterator& operator++() {
            ++id_;
            skipHoles();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return id_ >= slots_->size(); }

    private:
        void skipHoles() {
            while (id_ < slots_->size() && !(*slots_)[id_])
                ++id_;
        }

        const std::vector<Entity*>* slots_ = nullptr;
        std::size_t id_ = 0;
    };

    Iterator begin() const { return Iterator(slots_); }
    std::default_sentinel_t end() const { return {}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    /// Null for any id that is not registered.
    Entity* find(std::int32_t id) const {
        const auto index = static_cast<std::size_t>(id);
        return index < slots_.size() ? slots_[index] : nullptr;
    }
    bool contains(std::int32_t id) const { return find(id) != nullptr; }
    std::int32_t nextId() const { return static_cast<std::int32_t>(slots_.size()); }

    /// The entities as they are now, by ascending id.
    std::vector<Entity*> toVector() const {
        std::vector<Entity*> entities;
        entities.reserve(size_);
        for (Entity* entity : *this)
            entities.push_back(entity);
        return entities;
    }

    /// After this the next `add` cannot throw.
    void reserveOne() {
        if (slots_.size() == slots_.capacity())
            slots_.reserve(2 * slots_.size() + 1);
    }
    /// Gives the entity's id.
    std::int32_t add(Entity& entity) {
        slots_.push_back(&entity);
        ++size_;
        return nextId() - 1;
    }
    void remove(std::int32_t id) {
        if (contains(id)) {
            slots_[static_cast<std::size_t>(id)] = nullptr;
            --size_;
        }
    }

private:
    std::vector<Entity*> slots_;
    std::size_t size_ = 0;
};

} // namespace tessara::mesher
