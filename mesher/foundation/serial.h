#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace tessara::mesher {

/// The mesher's containers order pointers by the `serial()` of what they point to, never by address, so that a run
/// repeats exactly. Items that can meet in one container need distinct serials that never change.
using Serial = std::uint64_t;

/// A number above every one handed out before.
inline Serial nextSerial() {
    static Serial last = 0;
    return ++last;
}

/// A base that numbers objects in the order of their creation. A copy is a new object with a number of its own, and
/// assignment leaves the number alone.
class SerialNumbered {
public:
    Serial serial() const { return serial_; }

protected:
    SerialNumbered() = default;
    SerialNumbered(const SerialNumbered&) noexcept {}
    SerialNumbered& operator=(const SerialNumbered&) noexcept { return *this; }
    ~SerialNumbered() = default;

private:
    Serial serial_ = nextSerial();
};

template <class T>
concept HasSerial = requires(const T& item) {
    { item.serial() } -> std::convertible_to<Serial>;
};

/// Where a living item stands in the order of pointers. Null comes first.
template <class T>
Serial rankOf(const T* item) {
    return item ? static_cast<Serial>(item->serial()) + 1 : 0;
}

/// Orders pointers to living items, for the standard algorithms.
struct BySerial {
    template <class T>
    bool operator()(const T* a, const T* b) const {
        return rankOf(a) < rankOf(b);
    }
};

/// A pointer that remembers its item's rank, and so can still be compared after the item is deleted.
template <class T>
class OrderedPtr {
public:
    OrderedPtr() = default;
    OrderedPtr(T* item) : item_(item), rank_(rankOf(item)) {}

    T* get() const { return item_; }
    operator T*() const { return item_; }
    T* operator->() const { return item_; }

    bool operator==(const OrderedPtr& other) const { return rank_ == other.rank_; }
    bool operator==(T* other) const { return item_ == other; }
    std::strong_ordering operator<=>(const OrderedPtr& other) const { return rank_ <=> other.rank_; }

private:
    T* item_ = nullptr;
    Serial rank_ = 0;
};

/// How an ordered container stores a key: a pointer as an OrderedPtr, anything else as it is.
template <class Key>
using Ordered = std::conditional_t<std::is_pointer_v<Key>, OrderedPtr<std::remove_pointer_t<Key>>, Key>;

} // namespace tessara::mesher
