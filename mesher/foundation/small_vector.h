#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>

namespace tessara::mesher {

/// A vector whose first N items live inside the object, for adjacency and scratch lists that are nearly always short.
/// It reads like std::vector, converts to std::span, and holds trivially copyable items only. Every mesh entity holds
/// one or two, so the heap pointer shares its room with the items in place: the capacity tells which is there.
template <class T, std::size_t N>
class SmallVector {
    static_assert(std::is_trivially_copyable_v<T> && N > 0);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    SmallVector() {}
    SmallVector(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    template <std::forward_iterator Iterator>
    SmallVector(Iterator first, Iterator last) {
        assign(first, last);
    }
    SmallVector(const SmallVector& other) { assign(other.begin(), other.end()); }
    SmallVector(SmallVector&& other) noexcept { takeOver(other); }
    ~SmallVector() { releaseHeap(); }

    SmallVector& operator=(const SmallVector& other) {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    SmallVector& operator=(SmallVector&& other) noexcept {
        if (this != &other) {
            releaseHeap();
            takeOver(other);
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return isOnHeap() ? storage_.heap : inlineItems(); }
    const T* data() const { return isOnHeap() ? storage_.heap : inlineItems(); }
    T* begin() { return data(); }
    const T* begin() const { return data(); }
    T* end() { return data() + size_; }
    const T* end() const { return data() + size_; }
    T& operator[](std::size_t index) { return data()[checked(index)]; }
    const T& operator[](std::size_t index) const { return data()[checked(index)]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void clear() { size_ = 0; }
    void reserve(std::size_t count) {
        if (count > capacity_)
            moveToHeap(std::max(count, 2 * capacity()));
    }
    void resize(std::size_t count, T value = T()) {
        reserve(count);
        if (count > size_)
            std::uninitialized_fill(end(), data() + count, value);
        size_ = static_cast<std::uint32_t>(count);
    }
    template <std::forward_iterator Iterator>
    void assign(Iterator first, Iterator last) {
        clear();
        for (; first != last; ++first)
            push_back(*first);
    }
    void push_back(T item) {
        reserve(size() + 1);
        std::construct_at(data() + size_++, item);
    }
    void pop_back() { size_ = static_cast<std::uint32_t>(checked(size_ - 1)); }
    T* insert(const T* position, T item) {
        const std::ptrdiff_t index = position - data();
        push_back(item);
        T* items = data();
        std::copy_backward(items + index, end() - 1, end());
        items[index] = item;
        return items + index;
    }
    T* erase(const T* position) { return erase(position, position + 1); }
    T* erase(const T* first, const T* last) {
        T* items = data();
        T* gap = items + (first - items);
        if (first != last)
            size_ = static_cast<std::uint32_t>(std::copy(gap + (last - first), end(), gap) - items);
        return gap;
    }

    /// A linear search by equality, which leaves the order alone and never looks behind a pointer.
    bool contains(const T& item) const { return std::find(begin(), end(), item) != end(); }
    /// Appends the item unless it is present; true when it was added.
    bool addUnique(T item) {
        if (contains(item))
            return false;
        push_back(item);
        return true;
    }
    /// Removes the first equal item and keeps the order of the rest; true when there was one.
    bool remove(const T& item) {
        const T* position = std::find(begin(), end(), item);
        if (position == end())
            return false;
        erase(position);
        return true;
    }

    bool operator==(const SmallVector& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    std::size_t checked(std::size_t index) const {
        assert(index < size_);
        return index;
    }
    T* inlineItems() { return reinterpret_cast<T*>(&storage_.items); }
    const T* inlineItems() const { return reinterpret_cast<const T*>(&storage_.items); }
    bool isOnHeap() const { return capacity_ > N; }

    void releaseHeap() {
        if (isOnHeap())
            std::allocator<T>().deallocate(storage_.heap, capacity_);
    }
    [[gnu::noinline]] void moveToHeap(std::size_t count) {
        T* items = std::allocator<T>().allocate(count);
        std::uninitialized_copy(begin(), end(), items);
        releaseHeap();
        storage_.heap = items;
        capacity_ = static_cast<std::uint32_t>(count);
    }
    void takeOver(SmallVector& other) {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (isOnHeap())
            storage_.heap = other.storage_.heap;
        else
            std::uninitialized_copy(other.begin(), other.end(), inlineItems());
        other.size_ = 0;
        other.capacity_ = N;
    }

    // The items in place while the capacity is N, the heap block once it is more.
    union Storage {
        T* heap;
        // T may well be a pointer: the room holds N of them.
        alignas(T) std::array<std::byte, N * sizeof(T)> items; // NOLINT(bugprone-sizeof-expression)
    };

    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = N;
    Storage storage_;
};

} // namespace tessara::mesher
