/*
 * Compares the structure tree with a slow but simple model, then checks its stored and printed
 * forms and how it loads malformed records. The random test applies each edit to both
 * TSViewStructure and ParentMap and compares the results and all relations over a small range of
 * ids. This works only if ParentMap also mirrors the side effects, such as what a refused add or a
 * save and load leaves behind. The other tests build expected or broken records field by field.
 */
#include "framework/base/memory_archive.h"
#include "interfaces/archive_fields.h"
#include "services/validation/view_structure.h"
#include "tests/support/project/stored_form.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace tessara::testing {
namespace {

using validation::TSViewStructure;

/// The same relations in a plain parent map.
struct ParentMap {
    struct Entry {
        ClassId classId;
        // Empty for the root, for an unlinked object, and for one whose parent was unknown when it
        // was added.
        std::optional<ObjectId> parent = {};
        // The clock at the last linking; it orders siblings, since the map itself is ordered by
        // id.
        int linkedAt = 0;
    };

    // Nearest ancestor first. The walk ends because add refuses cycles, and an unknown id gives an
    // empty list.
    std::vector<ObjectId> ancestors(ObjectId id) const {
        std::vector<ObjectId> ids;
        while (entries.contains(id) && entries.at(id).parent)
            ids.push_back(id = *entries.at(id).parent);
        return ids;
    }
    std::vector<ObjectId> children(ObjectId id) const {
        std::vector<ObjectId> ids;
        for (const auto& [other, entry] : entries)
            if (entry.parent == id)
                ids.push_back(other);
        // Restores the order of linking: if 5 was linked before 3, the children are 5, 3 although
        // the map yields 3 first.
        std::ranges::sort(ids, {}, [this](ObjectId child) { return entries.at(child).linkedAt; });
        return ids;
    }
    // All direct children come first, then the descendants of each in turn. If the children are 1
    // and 2, with 3 under 1, 4 under 3 and 5 under 2, the result is 1, 2, 3, 4, 5, which is
    // neither depth-first nor level by level.
    std::vector<ObjectId> descendants(ObjectId id) const {
        std::vector<ObjectId> ids = children(id);
        for (const ObjectId child : children(id))
            std::ranges::copy(descendants(child), std::back_inserter(ids));
        return ids;
    }
    // Joins the lists in the order given. Each id must have an entry, or at() throws.
    TSIdList ofClass(std::initializer_list<std::vector<ObjectId>> lists, ClassId classId) const {
        TSIdList ids;
        for (const auto& list : lists)
            for (const ObjectId id : list)
                if (classId == kAnyClass || entries.at(id).classId == classId)
                    ids.addUnique(id);
        return ids;
    }

    bool add(ObjectId id, ClassId classId, ObjectId parent) {
        if (id == parent || id == kStructureRoot)
            return false;
        // An unknown id is entered before its parent is checked, so a refused add can still leave
        // an object without a parent. A known id keeps its class, whatever classId says.
        Entry& entry = entries.try_emplace(id, Entry{classId}).first->second;
        // Refuses cycles: with 2 under 1, adding 1 under 2 finds 1 among the ancestors of 2.
        if (!entries.contains(parent) || std::ranges::count(ancestors(parent), id))
            return false;
        // Adding again under the same parent keeps the place among the siblings, while a new
        // parent puts the object last.
        if (entry.parent != parent)
            entry = {entry.classId, parent, ++clock};
        return true;
    }
    bool unlink(ObjectId id, ObjectId parent) {
        // An object without a parent matches no id, not even 0, because an empty optional differs
        // from every value.
        if (!entries.contains(id) || entries.at(id).parent != parent)
            return false;
        entries.at(id).parent.reset();
        return true;
    }
    bool remove(ObjectId id) {
        if (id == kStructureRoot || !entries.contains(id))
            return false;
        // The descendants are gathered in full before the first erase, since finding them needs
        // the entries that are about to go.
        for (const ObjectId below : descendants(id))
            entries.erase(below);
        return entries.erase(id);
    }
    // Repeats what a save and load does to the tree: only objects that hang from the root are
    // stored. The root is not among its own descendants, so its id 0 is spared separately.
    void forgetUnlinked() {
        const std::vector<ObjectId> linked = descendants(kStructureRoot);
        std::erase_if(entries,
                      [&](const auto& entry) { return entry.first && !std::ranges::count(linked, entry.first); });
    }

    std::map<ObjectId, Entry> entries{{kStructureRoot, {ClassId::StructureRoot}}};
    int clock = 0;
};

// Small on purpose, so that random edits often meet known objects, repeated links and would-be
// cycles.
constexpr ObjectId kIdCount = 16;

void expectSameRelations(const TSViewStructure& tree, const ParentMap& map) {
    for (ObjectId id = 0; id < kIdCount; ++id) {
        const std::vector<ObjectId> above = map.ancestors(id);
        // The negation counts as 0 or 1, so this takes the nearest ancestor if there is one: {3,
        // 0} gives {3}, and an empty list stays empty.
        const std::vector<ObjectId> parent(above.begin(), above.begin() + !above.empty());
        for (const ClassId classId : {kAnyClass, ClassId::Model, ClassId::Environment}) {
            ASSERT_EQ(tree.childrenOfClass(id, classId), map.ofClass({map.children(id)}, classId));
            ASSERT_EQ(tree.parentOfClass(id, classId), map.ofClass({parent}, classId));
            ASSERT_EQ(tree.relativesOfClass(id, classId), map.ofClass({above, map.descendants(id)}, classId));
        }
    }
}

TEST(StructureTree, RandomEditsAgreeWithAParentMap) {
    // A fixed seed repeats the same edits in every run, so a failure can be reproduced.
    std::mt19937 random(5);
    TSViewStructure tree;
    ParentMap map;
    // A new tree is empty while the map starts with a root, so the two are brought level before
    // the first comparison.
    tree.addChild(kStructureRoot, ClassId::Model, kStructureRoot);
    // A failed ASSERT in expectSameRelations leaves only that function, so the loop itself has to
    // stop at the first failure.
    for (int edit = 0; edit < 1500 && !HasFailure(); ++edit) {
        const ObjectId id = random() % kIdCount;
        const ObjectId other = random() % kIdCount;
        const ClassId classId = random() % 2 ? ClassId::Model : ClassId::Environment;
        // Of 40 values, 30 add, 4 unlink, 2 remove, 3 change the class and 1 saves and loads,
        // which makes about 37 round trips in 1500 edits.
        const auto choice = random() % 40;
        if (choice < 30) {
            EXPECT_EQ(tree.addChild(id, classId, other), map.add(id, classId, other));
        } else if (choice < 34) {
            // Even choices name the actual parent, because a random id would seldom be the right
            // one and unlinking would hardly ever succeed.
            const ObjectId parent = choice % 2 ? other : firstId(tree.parentOfClass(id, kAnyClass));
            EXPECT_EQ(tree.unlinkChild(id, parent), map.unlink(id, parent));
        } else if (choice < 36) {
            EXPECT_EQ(tree.removeObject(id), map.remove(id));
        } else if (choice < 39) {
            EXPECT_EQ(tree.setClassOf(id, classId), map.entries.contains(id));
            if (map.entries.contains(id))
                map.entries.at(id).classId = classId;
        } else {
            TSMemoryArchive archive;
            // Reaching the end of the archive shows that load reads exactly what save wrote.
            EXPECT_TRUE(tree.save(archive) && tree.load(archive, TSViewStructure::kVersion) && archive.atEnd());
            map.forgetUnlinked();
        }
        expectSameRelations(tree, map);
    }
}

TEST(StructureTree, HasItsStoredAndPrintedForm) {
    const auto record = [](auto... fields) {
        return bytesWrittenBy([&](TSArchive& archive) { FieldWriter{archive}(fields...); });
    };
    const std::string header = "Tessara CLSID = 00000803 :- TSStructureBase\n" + std::string(30, ' ') + "\n";
    TSViewStructure tree;
    EXPECT_EQ(recordOf(tree), record(0));
    EXPECT_EQ(dumpOf(tree), header + "No objects in view\n");

    tree.addChild(5, ClassId::Drawing, kStructureRoot);
    tree.addChild(3, ClassId::Drawing, kStructureRoot);
    tree.addChild(6, ClassId::Project, 5);
    tree.unlinkChild(6, 5);
    // After the leading 1, each object has its id, class and a flag, and a flag of 1 is followed
    // by a child count. Object 5 lost its only child and keeps the flag with a count of 0; object
    // 3 never had one. Object 6 hangs from nothing and is not stored, though it is printed below.
    EXPECT_EQ(recordOf(tree), record(1, 0u, 805u, '\1', 2, 5u, 802u, '\1', 0, 3u, 802u, '\0'));
    EXPECT_EQ(dumpOf(tree), header + "Obj: ID=   0  CLSID=   805  * NO PARENT  Children:  5 3\n"
                                     "Obj: ID=   3  CLSID=   802  Parent=   0  * NO CHILDREN\n"
                                     "Obj: ID=   5  CLSID=   802  Parent=   0  * NO CHILDREN\n"
                                     "Obj: ID=   6  CLSID=   103  * NO PARENT  * NO CHILDREN\n");
}

TEST(StructureTree, SurvivesHostileRecords) {
    TSViewStructure tree;
    const auto loads = [&tree](auto write) {
        TSMemoryArchive archive;
        write(FieldWriter(archive));
        return tree.load(archive, TSViewStructure::kVersion);
    };

    constexpr ObjectId kDepth = 200'000;
    EXPECT_TRUE(loads([](FieldWriter write) {
        // The 1 opens the record in the first pass and is the child count of the object before in
        // later ones, so the objects form a single chain. One nested call per level could exhaust
        // the stack at this depth.
        for (ObjectId id = 0; id <= kDepth; ++id)
            write(1, id, 104u, static_cast<char>(id < kDepth));
    }));
    // The root above and the 199,999 objects below object 1 make 200,000.
    EXPECT_EQ(tree.relativesOfClass(1, kAnyClass).count(), static_cast<int>(kDepth));
    EXPECT_TRUE(tree.removeObject(1));

    // Object 4 names the root as its own child; the record loads, but that link must be dropped.
    EXPECT_TRUE(loads([](FieldWriter write) { write(1, 0u, 805u, '\1', 1, 4u, 802u, '\1', 1, 0u, 103u, '\0'); }));
    EXPECT_EQ(tree.relativesOfClass(4, kAnyClass), TSIdList{kStructureRoot}) << "a repeated id makes no cycle";

    // Two billion children are announced and one follows, so loading must fail at the missing
    // data.
    EXPECT_FALSE(loads([](FieldWriter write) { write(1, 0u, 805u, '\1', 2'000'000'000, 4u, 802u, '\0'); }));
    EXPECT_FALSE(loads([](FieldWriter write) { write(1, 0u, 805u, '\1', 2, 4u, 802u, '\0'); }));
    // A failed load leaves neither the part already read nor the tree loaded before.
    EXPECT_TRUE(tree.childrenOfClass(kStructureRoot, kAnyClass).empty());
}

} // namespace
} // namespace tessara::testing
