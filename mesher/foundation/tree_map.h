#pragma once

#include "mesher/foundation/serial.h"
#include "mesher/foundation/tree_node_pool.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace tessara::mesher {

/// An ordered map with unique keys, walked in ascending key order: `for (const auto& [key, value] : map)`.
/// Ids are keys of an unsigned type. Pointer keys are ordered by their items' serials: a key in the map may have been
/// deleted, a key handed to an operation must be alive.
///
/// The balanced tree is the standard library's: it walks, finds and rebalances as a tree of the mesher's own would,
/// so the order that a caller sees is the same, and there is no tree code to keep. Clearing it recurses only as deep
/// as the tree is high, a few dozen levels for any tree that fits in memory. Its nodes come from the map's own pool of
/// spare nodes, ten at a time, of which it keeps up to thirty and then ten.
template <class Key, class Value>
class TreeMap {
public:
    using NodePool = TreeNodePool<10, 30, 10>;
    using GenTree = std::map<Ordered<Key>, Value, std::less<Ordered<Key>>,
                             TreeNodeAllocator<std::pair<const Ordered<Key>, Value>, NodePool>>;
    using value_type = typename GenTree::value_type;
    using const_iterator = typename GenTree::const_iterator;

    TreeMap() : tree_(typename GenTree::allocator_type(nodes_)) {}
    /// A copy has spare nodes of its own.
    TreeMap(const TreeMap& other) : tree_(other.tree_, typename GenTree::allocator_type(nodes_)) {}
    // A move between maps with pools of their own moves the entries one by one, into nodes of this map's pool, and so
    // can run out of memory: neither move is noexcept.
    // NOLINTNEXTLINE(performance-noexcept-move-constructor)
    TreeMap(TreeMap&& other) : tree_(std::move(other.tree_), typename GenTree::allocator_type(nodes_)) {}
    TreeMap& operator=(const TreeMap& other) {
        if (this != &other)
            tree_ = other.tree_;
        return *this;
    }
    TreeMap& operator=(TreeMap&& other) { // NOLINT(performance-noexcept-move-constructor)
        if (this != &other)
            tree_ = std::move(other.tree_);
        return *this;
    }
    ~TreeMap() = default;

    int spareNodes() const { return nodes_.spareCount(); }

    int size() const { return static_cast<int>(tree_.size()); }
    bool empty() const { return tree_.empty(); }
    auto begin() { return tree_.begin(); }
    auto end() { return tree_.end(); }
    auto begin() const { return tree_.begin(); }
    auto end() const { return tree_.end(); }

    /// False when the key is present, which then keeps its first value.
    bool insert(Key key, Value value) {
        // Keys mostly arrive in ascending order; the hint makes that constant time.
        const std::size_t before = tree_.size();
        tree_.try_emplace(tree_.end(), key, std::move(value));
        return tree_.size() > before;
    }
    /// Stores the value whether or not the key is present.
    void replace(Key key, Value value) { tree_.insert_or_assign(key, std::move(value)); }
    /// A copy of the key's value.
    std::optional<Value> lookup(Key key) const {
        const Value* value = find(key);
        return value ? std::optional<Value>(*value) : std::nullopt;
    }
    /// The stored value, valid until its key is removed; null when the key is absent.
    Value* find(Key key) { return const_cast<Value*>(std::as_const(*this).find(key)); }
    const Value* find(Key key) const {
        const auto entry = tree_.find(key);
        return entry == tree_.end() ? nullptr : &entry->second;
    }
    bool contains(Key key) const { return tree_.contains(key); }
    /// True when the key was present.
    bool remove(Key key) { return tree_.erase(key) > 0; }
    /// Removes the key and hands out its value.
    std::optional<Value> removeValue(Key key) {
        auto node = tree_.extract(key);
        return node ? std::optional<Value>(std::move(node.mapped())) : std::nullopt;
    }
    void clear() { tree_.clear(); }

private:
    NodePool nodes_; ///< Before the tree, which gives its nodes back when it goes.
    GenTree tree_;
};

/// A cursor in ascending key order. The entry that it handed out last may be removed; any other change of the map
/// needs a `rewind`.
template <class Key, class Value>
class TreeMapIter {
public:
    explicit TreeMapIter(const TreeMap<Key, Value>& map) : map_(&map), current_(map.begin()) {}

    void rewind() { current_ = map_->begin(); }
    /// Copies out the next entry; false, with both left alone, at the end.
    bool next(Key& key, Value& value) {
        if (current_ == map_->end())
            return false;
        key = current_->first;
        value = current_->second;
        ++current_;
        return true;
    }

private:
    const TreeMap<Key, Value>* map_;
    typename TreeMap<Key, Value>::const_iterator current_;
};

} // namespace tessara::mesher
