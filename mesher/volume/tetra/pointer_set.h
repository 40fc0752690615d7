// A set of addresses for the near lists of one search pass: open addressing in storage kept from pass to pass, so that
// gathering the faces, edges and nodes around the current face costs no search of a sorted list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessara::mesher {

class PointerSet {
public:
    /// Empties the set; it keeps its room.
    void clear() {
        for (const std::size_t slot : used_)
            slots_[slot] = nullptr;
        used_.clear();
    }
    bool contains(const void* item) const { return slots_[slotOf(item)] == item; }
    /// True when the item was not there.
    bool insert(const void* item) {
        const std::size_t slot = slotOf(item);
        if (slots_[slot] == item)
            return false;
        slots_[slot] = item;
        used_.push_back(slot);
        if (2 * used_.size() > slots_.size())
            grow();
        return true;
    }

private:
    std::size_t slotOf(const void* item) const {
        const std::size_t mask = slots_.size() - 1;
        auto slot = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(item) >> 4U) * 0x9E3779B97F4A7C15ULL);
        for (slot &= mask; slots_[slot] && slots_[slot] != item; slot = (slot + 1) & mask) {
        }
        return slot;
    }
    void grow() {
        std::vector<const void*> old(slots_.size() * 2, nullptr);
        old.swap(slots_);
        used_.clear();
        for (const void* item : old)
            if (item) {
                const std::size_t slot = slotOf(item);
                slots_[slot] = item;
                used_.push_back(slot);
            }
    }

    std::vector<const void*> slots_ = std::vector<const void*>(64, nullptr);
    std::vector<std::size_t> used_; ///< the slots that hold an item
};

} // namespace tessara::mesher
