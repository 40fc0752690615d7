/*
 * Tests the lists, queues, arrays, maps, stacks and masks on which the mesher is built. Several
 * tests play random operations on a container and on a standard one side by side, and compare the
 * two after each turn. Others fix the rules that callers can see: when a search reorders a list,
 * how ties are broken, and how many spare nodes or chunks are held. The fixture hands out items by
 * number and turns containers back into numbers, so that expected orders can be written as short
 * lists.
 */
#include "mesher/foundation/bit_mask.h"
#include "mesher/foundation/gen_stack.h"
#include "mesher/foundation/id_index.h"
#include "mesher/foundation/keyed_array.h"
#include "mesher/foundation/metric_sort.h"
#include "mesher/foundation/pointer_queue.h"
#include "mesher/foundation/small_vector.h"
#include "mesher/foundation/tree_map.h"
#include "mesher/foundation/tree_node_pool.h"
#include "tests/mesher/foundation/random_source.h"

#include <gmock/gmock.h>

#include <array>
#include <list>

namespace tessara::mesher {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::RandomSource;

// The three accessors are what the code under test reads: the serial for ordering, the id for the
// id index and for ties, and the metric for sorting.
struct Item {
    Serial number = 0;
    int id = -1;
    double metric = 0;

    Serial serial() const { return number; }
    int getId() const { return id; }
    double getMetric() const { return metric; }
};

/// Items whose serials ascend as their addresses descend, so that any ordering by address shows.
class Containers : public ::testing::Test {
protected:
    static constexpr int kItems = 40;

    Containers() {
        for (int i = 0; i < kItems; ++i)
            item(i)->number = i;
    }
    // Item 0 sits in the last slot and item 39 in the first, which makes addresses run against the
    // serials.
    Item* item(int number) { return &items_[kItems - 1 - number]; }
    // Appends only, so the list starts in the order given and has not been sorted.
    PointerList<Item> listOf(std::initializer_list<int> numbers) {
        PointerList<Item> list;
        for (const int number : numbers)
            list.append(item(number));
        return list;
    }
    static std::vector<int> numbersOf(const auto& items) {
        std::vector<int> numbers;
        for (const Item* each : items)
            numbers.push_back(static_cast<int>(each->number));
        return numbers;
    }

    RandomSource random;

private:
    std::array<Item, kItems> items_;
};

TEST_F(Containers, ListKeepsInsertionOrderUntilItIsSearched) {
    PointerList<Item> list;
    std::vector<int> model;
    for (int turn = 0; turn < 5000; ++turn) {
        const int number = random.below(kItems);
        const int position = random.below(list.size() + 1);
        // Actions 0 to 3 leave the order alone, while 4 to 6 search and therefore sort the list.
        // The model is sorted beforehand in those cases to match.
        const int action = random.below(7);
        if (action >= 4)
            std::ranges::sort(model);
        // For the actions that do not search, the range is empty, because a binary search of an
        // unsorted model would mean nothing. The iterator is then not used.
        const auto place = std::lower_bound(model.begin(), action >= 4 ? model.end() : model.begin(), number);
        const bool present = std::ranges::count(model, number) > 0;
        if (action == 0) {
            list.append(item(number));
            model.push_back(number);
        } else if (action == 1) {
            list.insertAt(item(number), position);
            model.insert(model.begin() + position, number);
        } else if (action == 2 && position < list.size()) {
            list.setAt(position, item(number));
            model[position] = number;
        } else if (action == 3 && turn % 10 == 0) {
            // Alternates between the two ways of emptying the list, and only on every tenth turn,
            // so that the list has time to grow.
            turn % 20 == 0 ? list.reset() : list.clear();
            model.clear();
        } else if (action == 4) {
            ASSERT_EQ(list.addUnique(item(number)), !present);
            if (!present)
                model.insert(place, number);
        } else if (action == 5) {
            ASSERT_EQ(list.remove(item(number)), present);
            if (present)
                model.erase(place);
        } else if (action == 6) {
            const SearchResult result = list.find(item(number));
            ASSERT_EQ(result.found, present);
            // A miss reports where the item would be inserted, a hit the first of equal items, and
            // an empty list gives -1.
            ASSERT_EQ(result.position, model.empty() ? -1 : place - model.begin());
        }
        ASSERT_EQ(numbersOf(list), model);
    }
}

TEST_F(Containers, ListSetOperationsSortTheirArgument) {
    PointerList<Item> first = listOf({3, 2, 2, 7}), second = listOf({3, 5, 3, 2});
    // For items present in both lists, the number of copies comes from the first: 2 stays twice,
    // and 3 appears once although the argument has it twice.
    EXPECT_THAT(numbersOf(first.unionWith(second)), ElementsAre(2, 2, 3, 5, 7));
    EXPECT_THAT(numbersOf(first.intersect(second)), ElementsAre(2, 3));
    EXPECT_THAT(numbersOf(first.symmetricDifference(second)), ElementsAre(5, 7));
    // The list the operation is called on keeps its order, but the argument is left sorted.
    EXPECT_THAT(numbersOf(first), ElementsAre(3, 2, 2, 7));
    EXPECT_THAT(numbersOf(second), ElementsAre(2, 3, 3, 5));

    first = listOf({5, 1, 3});
    second = listOf({4, 3});
    first.merge(second);
    EXPECT_THAT(numbersOf(first), ElementsAre(1, 3, 4, 5));
    second = listOf({5, 4, 1, 3});
    // The two lists were filled in different orders, so equality is about content and not
    // sequence.
    EXPECT_TRUE(first.equals(second));
    second.setAt(0, item(9));
    EXPECT_TRUE(first.notEquals(second));
}

TEST_F(Containers, ListClampsIndicesAndChecksWhatItRemoves) {
    PointerList<Item> list = listOf({4, 1, 2});
    // Indices outside the list are clamped to its ends: -3 gives the first item, and 3 the last of
    // three.
    EXPECT_EQ(list.at(-3), item(4));
    EXPECT_EQ(list.at(3), item(2));
    // The caller names the item it expects at the index. Item 2 is not at 0, so nothing is
    // removed.
    EXPECT_FALSE(list.removeAt(item(2), 0));
    EXPECT_TRUE(list.removeAt(item(1), 1));
    // Unlike find, this search leaves the order alone, as the next check shows.
    EXPECT_TRUE(list.holds(item(2)));
    EXPECT_THAT(numbersOf(list), ElementsAre(4, 2));
    EXPECT_EQ(list.setLength(0), Status::Failed);

    // A copy of a list that has been reset must still be able to grow.
    list.reset();
    PointerList<Item> copy = list;
    copy.append(item(6));
    EXPECT_THAT(numbersOf(copy), ElementsAre(6));
}

TEST_F(Containers, DeletedItemsKeepTheirPlaceWithoutBeingTouched) {
    auto doomed = std::make_unique<Item>(Item{.number = 5});
    PointerQueue<Item> queue;
    TreeMap<Item*, int> map;
    for (Item* each : {item(9), doomed.get(), item(1)}) {
        queue.pushBack(each);
        map.insert(each, static_cast<int>(each->number));
    }
    // The serial is changed after the item went in and before it is deleted. A container that read
    // it again would put the item in front of item 1 or touch freed memory, whereas one that kept
    // the serial leaves it at 5.
    doomed->number = 0;
    doomed.reset();

    // The items went in as 9, 5, 1; the search sorts them to 1, 5, 9, so item 9 is at 2.
    EXPECT_EQ(queue.toList().find(item(9)).position, 2);
    // Finding the place for 4 means comparing it with the deleted key, which must work from the
    // stored serial.
    EXPECT_TRUE(map.insert(item(4), 4));
    // The deleted pointer is matched with a wildcard and recognised by its value 5 alone.
    EXPECT_THAT(map, ElementsAre(::testing::Pair(item(1), 1), ::testing::Pair(item(4), 4),
                                 ::testing::Pair(::testing::_, 5), ::testing::Pair(item(9), 9)));
}

// Copy construction draws a new, higher serial. Assignment changes the content but leaves the
// target its own serial, so its place in ordered containers still holds.
TEST(SerialNumbered, ACopyIsANewItemAndAssignmentIsNot) {
    struct Thing : SerialNumbered {};
    const Thing first;
    Thing copy = first;
    const Serial number = copy.serial();
    EXPECT_GT(number, first.serial());
    copy = first;
    EXPECT_EQ(copy.serial(), number);
}

TEST_F(Containers, QueueFollowsAStandardList) {
    PointerQueue<Item> queue;
    // Each entry pairs the queue's node with the number of its item, so the test can later move or
    // unlink a node through the handle it was given.
    std::list<std::pair<GenqNode*, int>> model;
    for (int turn = 0; turn < 3000; ++turn) {
        const int number = random.below(kItems);
        // An empty queue only gets pushes, one with fewer than 6 items can also have nodes moved
        // or unlinked, and pops come in from 6 on. No branch therefore meets an empty queue.
        const int action = random.below(model.empty() ? 2 : model.size() < 6 ? 4 : 6);
        const auto chosen = std::next(model.begin(), model.empty() ? 0 : random.below(queue.size()));
        if (action == 0) {
            model.emplace_back(queue.pushBack(item(number)), number);
        } else if (action == 1) {
            model.emplace_front(queue.pushFront(item(number)), number);
        } else if (action == 2) {
            queue.moveToFront(chosen->first);
            // Splicing keeps the same entry, just as the queue must keep the same node, so the
            // stored handle stays valid after the move.
            model.splice(model.begin(), model, chosen);
        } else if (action == 3) {
            ASSERT_EQ(queue.unlink(chosen->first), Status::Ok);
            model.erase(chosen);
        } else if (action == 4) {
            ASSERT_EQ(queue.popFront(), item(model.front().second));
            model.pop_front();
        } else {
            ASSERT_EQ(queue.popBack(), item(model.back().second));
            model.pop_back();
        }
        const auto expected = std::views::values(model);
        ASSERT_THAT(numbersOf(queue), ElementsAreArray(expected.begin(), expected.end()));
        ASSERT_EQ(queue.size(), std::ssize(model));
    }
}

TEST_F(Containers, QueueRefusesStrayNodesAndCopiesUpToANull) {
    PointerQueue<Item> queue, other;
    EXPECT_EQ(queue.popFront(), nullptr);
    listOf({3, 1}).toQueue(queue);
    // A node that belongs to another queue is refused, while a null node counts as nothing to do.
    EXPECT_EQ(queue.unlink(other.pushBack(item(2))), Status::Failed);
    EXPECT_EQ(queue.unlink(nullptr), Status::Ok);

    // A null may be stored, but it ends a copy: item 8 behind it reaches neither the other queue
    // nor the list.
    queue.pushBack(nullptr);
    queue.pushBack(item(8));
    other = queue;
    EXPECT_THAT(numbersOf(other), ElementsAre(3, 1));
    EXPECT_THAT(numbersOf(queue.toList()), ElementsAre(3, 1));
}

TEST_F(Containers, BoundedCursorStopsBeforeLaterArrivals) {
    PointerQueue<Item> queue;
    listOf({0, 1}).toQueue(queue);
    // The cursor notes the end of the queue as it is now, after item 1. Item 2 arrives later, so
    // bounded steps stop before it.
    PointerQueueIter<Item> cursor(queue);
    queue.pushBack(item(2));
    cursor.advanceBounded();
    EXPECT_EQ(cursor.item(), item(1));
    cursor.advanceBounded();
    EXPECT_EQ(cursor.item(), nullptr);
    cursor.reset();
    // The plain step moves first and then returns the item, going from 0 to 1 here and to 2 in the
    // next call. It is not held back by the bound.
    cursor.next();
    EXPECT_EQ(cursor.next(), item(2));
    EXPECT_EQ(cursor.next(), nullptr);
}

TEST_F(Containers, ArraysOrderByTheirValueType) {
    GenArray<int> numbers{5, -1, 3};
    // The search sorts the array to -1, 3, 5, which puts 3 at index 1.
    EXPECT_EQ(numbers.find(3).position, 1);
    // Inserting by position breaks the sorted order, and the next search has to restore it.
    numbers.insertAt(9, 0);
    EXPECT_TRUE(numbers.contains(9));
    EXPECT_THAT(numbers, ElementsAre(-1, 3, 5, 9));
    EXPECT_EQ(numbers.at(7), 9);
    numbers.clear();
    // An emptied array does not count as sorted, but one that then gets a single element does.
    EXPECT_FALSE(numbers.isSorted());
    numbers.append(4);
    EXPECT_TRUE(numbers.isSorted());

    item(1)->id = 7;
    item(2)->id = 3;
    // Ids are ordered as unsigned numbers, so the default of -1 on item 0 becomes 0xFFFFFFFF and
    // goes last.
    EXPECT_THAT(buildIdIndex(listOf({0, 1, 2})), ElementsAre(3U, 7U, 0xFFFFFFFFU));

    // Pointers are compared by serial. By address, item 4 would come before item 2.
    GenArray<Item*> pointers{item(4), item(2), item(4)};
    pointers.sortUnique();
    EXPECT_THAT(numbersOf(pointers), ElementsAre(2, 4));

    using Use = PtrIntKey<std::uint32_t>;
    // The first part of the key compares as unsigned, so the one with only the top bit set follows
    // 2. Equal first parts are ordered by the integer, and the repeated key is dropped.
    GenArray<Use> uses;
    for (const Use use : {Use{bit31, 1}, Use{2, 1}, Use{bit31, 0}, Use{2, 1}})
        uses.addUnique(use);
    EXPECT_THAT(uses, ElementsAre(Use{2, 1}, Use{bit31, 0}, Use{bit31, 1}));

    GenArray<Vector3> unordered{{1, 2, 3}, {0, 0, 1}};
    // The first call sorts the array before it starts to walk.
    EXPECT_EQ(unordered.cursorNext(), Vector3(0, 0, 1));
    EXPECT_EQ(unordered.cursorNext(), Vector3(1, 2, 3));
}

TEST_F(Containers, PairsAreMatchedByKeyAndCarryTheirValue) {
    using Pairs = GenArray<PtrIntPair<Item*>>;
    const auto valuesOf = [](const Pairs& pairs) {
        std::vector<int> values;
        for (const auto& pair : pairs)
            values.push_back(pair.value);
        return values;
    };
    const Pairs mine{{item(1), 2}, {item(0), 1}};
    Pairs other{{item(1), 7}, {item(2), 3}};
    // Key 1 is in both arrays, and the union keeps the value 2 from the array it is called on, not
    // the 7.
    EXPECT_THAT(valuesOf(mine.unionWith(other)), ElementsAre(1, 2, 3));
    // With both arrays of the same length, the values come from the one the method is called on.
    EXPECT_THAT(valuesOf(mine.intersect(other)), ElementsAre(2));
    other.append({item(3), 4});
    // Now the argument has three pairs against two, and an intersection takes its values from the
    // longer array.
    EXPECT_THAT(valuesOf(mine.intersect(other)), ElementsAre(7));
    // A key that comes again does not end the walk of the larger array.
    const Pairs repeated{{item(0), 1}, {item(1), 2}, {item(0), 3}, {item(2), 4}};
    Pairs few{{item(2), 9}, {item(1), 8}};
    EXPECT_THAT(valuesOf(repeated.intersect(few)), ElementsAre(2, 4));
}

TEST(KeyedArray, TiesComeOutInShellSortOrder) {
    const auto sorted = [](std::vector<double> keys, SortDirection direction) {
        KeyedArray<char> array;
        // The letters follow the keys in their initial order, so the string returned shows
        // directly where each entry went.
        array.assign(keys, std::string_view("abcdef").substr(0, keys.size()));
        array.sort(direction);
        // Asking for the entry just past the end has to give an empty result.
        EXPECT_FALSE(array.get(array.size()));
        std::string order;
        for (const auto& entry : array)
            order += entry.value;
        return order;
    };
    // The pass with gap 2 carries 'a' past its equal 'b'.
    EXPECT_EQ(sorted({2, 2, 1, 3}, SortDirection::Ascending), "cbad");
    EXPECT_EQ(sorted({1, 1, 2, 0}, SortDirection::Descending), "cbad");
    EXPECT_EQ(sorted({6, 5, 4, 3, 2, 1}, SortDirection::Ascending), "fedcba");
}

TEST_F(Containers, MetricSortOrdersByStepThenId) {
    struct Case {
        const char* name;
        std::array<double, 3> metrics;
        std::array<int, 3> order;
    };
    // The middle item has the highest id and the last one the lowest, so a tie among all three
    // comes out as 2, 0, 1.
    const std::array ids{7, 9, 3};
    // Metrics that differ by less than a step count as equal: 1.00002, 1 and 1.00005 are ordered
    // by id alone. Large values meet a cap, so 5e5 and 9e5 tie and id 3 goes before id 7, while
    // 3e5 still sorts after 2. A metric that is not a number leaves the list in its original
    // order.
    for (const Case& c : {Case{"ties", {2, 1, 1}, {2, 1, 0}}, Case{"one step", {1.00002, 1, 1.00005}, {2, 0, 1}},
                          Case{"zeros", {0, 0, 0}, {2, 0, 1}}, Case{"beyond 32 bits", {3e5, 1, 2}, {1, 2, 0}},
                          Case{"capped", {5e5, 1, 9e5}, {1, 2, 0}}, Case{"negative", {-1, -2, 0.5}, {1, 0, 2}},
                          Case{"not a number", {1, NAN, 2}, {0, 1, 2}}}) {
        for (int i = 0; i < 3; ++i)
            *item(i) = {static_cast<Serial>(i), ids[i], c.metrics[i]};
        PointerList<Item> list = listOf({0, 1, 2});
        sortPointerListOnMetric(list);
        EXPECT_THAT(numbersOf(list), ElementsAreArray(c.order)) << c.name;
        // A search relies on serial order, so the list must not still count as sorted after being
        // ordered by metric. A copy is searched because the search itself would reorder the list.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(PointerList<Item>(list).contains(item(i))) << c.name;
    }
}

TEST(TreeMap, KeepsTheFirstValueOfAKeyAndWalksIdsAsUnsigned) {
    TreeMap<std::uint32_t, int> map;
    EXPECT_TRUE(map.insert(bit31, 1));
    EXPECT_TRUE(map.insert(5, 2));
    // A second insert of a key is refused and the old value stays, whereas replace overwrites it,
    // and also adds a key that is missing.
    EXPECT_FALSE(map.insert(5, 3));
    EXPECT_EQ(map.lookup(5), 2);
    map.replace(5, 4);
    map.replace(6, 5);
    EXPECT_EQ(map.removeValue(6), 5);
    EXPECT_FALSE(map.remove(6));

    TreeMapIter cursor(map);
    std::vector<int> values;
    std::uint32_t key = 0;
    // Each key is removed right after its visit, so the cursor must survive the loss of the entry
    // it has just returned. Key 5 comes before the key with the top bit set, which would be
    // negative if taken as signed.
    for (int value = 0; cursor.next(key, value); map.remove(key))
        values.push_back(value);
    EXPECT_THAT(values, ElementsAre(4, 1));
    EXPECT_TRUE(map.empty());
}

// Spare nodes come ten at a time; a node given back to a full pool goes, and takes the spares down to the floor.
TEST(TreeNodePool, KeepsABoundedReserveOfSpareNodes) {
    // Returns the number of spare nodes after taking and again after giving some back. Nodes that
    // were not given back belong to the test, which frees them itself.
    const auto spareCounts = []<class Pool>(Pool& pool, int taken, int givenBack) {
        std::vector<void*> nodes;
        nodes.reserve(static_cast<std::size_t>(taken));
        for (int i = 0; i < taken; ++i)
            nodes.push_back(pool.take(32));
        const int afterTaking = pool.spareCount();
        for (int i = 0; i < givenBack; ++i)
            pool.giveBack(nodes[i]);
        for (std::size_t i = givenBack; i < nodes.size(); ++i)
            ::operator delete(nodes[i]);
        return std::pair(afterTaking, pool.spareCount());
    };
    TreeNodePool<10, 30, 10> treeNodes;
    EXPECT_EQ(spareCounts(treeNodes, 1, 0), std::pair(9, 9));
    TreeNodePool<10, 30, 10> filled;
    // Forty nodes use up four batches of ten exactly, so no spares remain, and the thirty returned
    // fill the pool to its limit.
    EXPECT_EQ(spareCounts(filled, 40, 30), std::pair(0, 30));
    TreeNodePool<10, 30, 10> overflowing;
    // The thirty-first is one too many: it is freed, and the spares drop from 30 to 10.
    EXPECT_EQ(spareCounts(overflowing, 40, 31), std::pair(0, 10));
    TreeNodePool<10, 29, 20> sizeNodes;
    EXPECT_EQ(spareCounts(sizeNodes, 40, 29), std::pair(0, 29));
    TreeNodePool<10, 29, 20> sizeOverflow;
    EXPECT_EQ(spareCounts(sizeOverflow, 40, 30), std::pair(0, 20));
}

TEST(TreeMap, RecyclesItsNodesAndKeepsThemThroughACopy) {
    TreeMap<std::uint32_t, int> map;
    for (std::uint32_t key = 0; key < 40; ++key)
        ASSERT_TRUE(map.insert(key, static_cast<int>(key)));
    // Forty entries use four full batches, which leaves no spares.
    EXPECT_EQ(map.spareNodes(), 0);
    for (std::uint32_t key = 0; key < 30; ++key)
        map.remove(key);
    EXPECT_EQ(map.spareNodes(), 30);
    EXPECT_TRUE(map.insert(100, 100));
    EXPECT_EQ(map.spareNodes(), 29);

    // Eleven entries are left, 40 - 30 + 1. The copy is made before the map is cleared and must
    // keep all of them.
    TreeMap<std::uint32_t, int> copy = map;
    // The second of the eleven nodes overflows the pool, which falls back to ten and then takes the last nine.
    map.clear();
    EXPECT_EQ(map.spareNodes(), 19);
    EXPECT_EQ(copy.size(), 11);
    EXPECT_EQ(copy.lookup(35), 35);
    TreeMap<std::uint32_t, int> moved = std::move(copy);
    EXPECT_EQ(moved.lookup(100), 100);
}

// Each new chunk holds the given share of all the room so far, rounded up and capped: 50 then 25 and 38; 20 then 10
// and 15; 10 rather than 50 under a cap of 10. A first chunk of 0 or less still holds one item, and so does a chunk
// added with no growth.
TEST(GenStack, GrowsByChunksOfItsRunningRoom) {
    // The first three numbers set up the stack, the fourth says how many items to push, and the
    // last two are the room and the chunks expected afterwards.
    struct Case {
        int firstChunk, growthPercent, cap, pushes, totalCapacity, chunks;
    };
    // The number of pushes is mostly chosen just past a boundary: 50 items fill the first chunk,
    // the 51st asks for a second, and the 76th goes beyond the 75 places of two chunks and asks
    // for a third.
    constexpr std::array kCases{
        Case{50, 50, 0, 50, 50, 1}, Case{50, 50, 0, 51, 75, 2},     Case{50, 50, 0, 76, 113, 3},
        Case{20, 50, 0, 31, 45, 3}, Case{100, 50, 10, 101, 110, 2}, Case{0, 50, 0, 1, 1, 1},
        Case{-3, 50, 0, 2, 2, 2},   Case{4, 0, 0, 6, 6, 3},
    };
    for (const Case& c : kCases) {
        GenStack<int> stack(c.firstChunk, c.growthPercent, c.cap);
        for (int i = 0; i < c.pushes; ++i)
            stack.push(i);
        EXPECT_EQ(stack.totalCapacity(), c.totalCapacity) << c.firstChunk << " " << c.pushes;
        EXPECT_EQ(stack.chunkCount(), c.chunks) << c.firstChunk << " " << c.pushes;
        // The pops run back through all the chunks, so the order must hold across their borders.
        for (int i = c.pushes - 1; i >= 0; --i)
            ASSERT_EQ(stack.pop(), i);
        EXPECT_TRUE(stack.isEmpty());
    }
}

TEST(GenStack, GivesAChunkBackOnlyWhenAPopFindsItEmpty) {
    // The first chunk has room for two items and the second, at half of that, for one, so three
    // pushes need both.
    GenStack<int> stack(2, 50, 0);
    for (const int item : {1, 2, 3})
        stack.push(item);
    ASSERT_EQ(stack.chunkCount(), 2);
    EXPECT_EQ(stack.pop(), 3);
    // The newer chunk is empty, the older one is not: the stack is not empty, and the chunk is still held.
    EXPECT_FALSE(stack.isEmpty());
    EXPECT_EQ(stack.chunkCount(), 2);
    // The empty chunk is used again, so going back and forth over the border does not allocate
    // each time.
    stack.push(4);
    EXPECT_EQ(stack.chunkCount(), 2);
    EXPECT_EQ(stack.pop(), 4);
    // This pop finds the newer chunk empty, releases it and takes its item from the older one,
    // which brings the room down from 3 to 2.
    EXPECT_EQ(stack.pop(), 2);
    EXPECT_EQ(stack.chunkCount(), 1);
    EXPECT_EQ(stack.totalCapacity(), 2);
    EXPECT_EQ(stack.pop(), 1);
    EXPECT_TRUE(stack.isEmpty());
}

TEST_F(Containers, PointerStackRunsDryWithNull) {
    PtrStack<Item> stack;
    // The forty items are pushed five times over, so the expected item at each pop is found from
    // the index modulo 40.
    for (int i = 0; i < 200; ++i)
        stack.push(item(i % kItems));
    for (int i = 199; i >= 0; --i)
        ASSERT_EQ(stack.pop(), item(i % kItems));
    EXPECT_EQ(stack.pop(), nullptr);
}

TEST(BitMask, HoldsEveryIndexUpToTheLast) {
    // The argument is the last valid index and not the size, so this mask has 65 places and 64 can
    // be set.
    BitMask mask(64);
    for (const int index : {0, 31, 37, 37, 64})
        mask.set(index);
    for (int index = 0; index <= 64; ++index)
        EXPECT_EQ(mask.test(index), index == 0 || index == 31 || index == 37 || index == 64) << index;
    // Counts the calls that set a bit and not the bits: 37 was set twice, which makes 5 calls for
    // 4 bits.
    EXPECT_EQ(mask.setCount(), 5);
    mask.clear();
    EXPECT_FALSE(mask.test(37));
}

// Plays the same random actions on both vectors, with N items held in place, and compares the
// contents each turn. Small sizes make the vector cross its inline limit often.
template <std::size_t N>
void followStandardVector() {
    RandomSource random;
    SmallVector<int, N> vector;
    std::vector<int> model;
    for (int turn = 0; turn < 3000; ++turn) {
        const int position = random.below(static_cast<int>(model.size()) + 1);
        const int action = random.below(6);
        if (action < 2) {
            vector.insert(vector.begin() + position, turn);
            model.insert(model.begin() + position, turn);
        } else if (action == 2 && position < std::ssize(model)) {
            // Removal is by value in one vector and by position in the other. They agree because
            // no value occurs twice at the start of a turn.
            EXPECT_TRUE(vector.remove(model[position]));
            model.erase(model.begin() + position);
        } else if (action == 3) {
            // Takes the contents through a copy, a move construction and a move assignment, after
            // which they must be unchanged.
            SmallVector<int, N> copy = vector;
            SmallVector<int, N> moved = std::move(copy);
            vector = std::move(moved);
        } else if (action == 4) {
            // Growing fills the new places with the turn number, which can leave a run of equal
            // values at the end.
            vector.resize(position + 1, turn);
            model.resize(position + 1, turn);
        } else if (!model.empty()) {
            // The argument refers to the vector's own first item, so its value has to survive if
            // the push moves the storage.
            vector.push_back(vector.front());
            model.push_back(model.front());
            EXPECT_FALSE(vector.addUnique(model.front()));
            vector.pop_back();
            model.pop_back();
        }
        ASSERT_THAT(vector, ElementsAreArray(model));
        // Runs of equal values left by a resize shrink to one item in both vectors, which keeps
        // the values distinct for the removal by value.
        model.erase(std::unique(model.begin(), model.end()), model.end());
        vector.erase(std::unique(vector.begin(), vector.end()), vector.end());
    }
}

// One item in place is narrower than the heap pointer that shares its room.
TEST(SmallVector, FollowsAStandardVectorAcrossItsInlineLimit) {
    followStandardVector<4>();
    followStandardVector<1>();
}

} // namespace
} // namespace tessara::mesher
