/*
 * Keeps the hierarchy as a map of nodes by id, joined by plain pointers to parent and children.
 * The map owns the nodes, and the pointers hold because a std::map does not move its elements when
 * others come or go. Adding, moving and removing all go through link and unlink, which keep a
 * node's parent and its parent's list in agreement. Queries climb the parents or walk down with a
 * stack of their own. Saving writes the linked nodes depth first, and loading rebuilds them in
 * that same order.
 */
#include "services/validation/structure_tree.h"

#include "interfaces/archive_fields.h"

#include <utility>

namespace tessara::validation {
namespace {

/// The mark of a stored node whose list of children follows.
constexpr char kHasChildren = 1;
constexpr char kHasNoChildren = 0;
// Two 32-bit values and the mark: 4 + 4 + 1 = 9 bytes. This is the least a stored node takes,
// since a child count may follow.
constexpr std::size_t kStoredNodeBytes = 2 * sizeof(std::uint32_t) + sizeof(char);

void addIfOfClass(TSIdList& ids, const StructureNode& node, ClassId wanted) {
    // A node is met only once in any walk, so the list need not be searched.
    if (wanted == kAnyClass || node.classId == wanted)
        ids.add(node.id, true);
}

/// Visits the nodes and all below them depth first, each before its children.
template <class Visit>
void visitSubtrees(const StructureNodeList& tops, Visit visit) {
    // The stack is filled in reverse so that the first sibling is popped first. With tops A and B,
    // and C below A, the visits run A, C, B.
    std::vector<const StructureNode*> pending(tops.rbegin(), tops.rend());
    while (!pending.empty()) {
        const StructureNode& node = *pending.back();
        pending.pop_back();
        visit(node);
        if (node.children)
            pending.insert(pending.end(), node.children->rbegin(), node.children->rend());
    }
}

void addChildren(TSIdList& ids, const StructureNode& node, ClassId wanted) {
    if (node.children)
        for (const StructureNode* child : *node.children)
            addIfOfClass(ids, *child, wanted);
}

/// All children of a node come before any of their own.
void addDescendants(TSIdList& ids, const StructureNode& node, ClassId wanted) {
    addChildren(ids, node, wanted);
    // The filter decides what is listed, not where the walk goes. If 1 has children 2 and 3, 2 has
    // 4, 4 has 5, and 3 has 6, the walk from 1 gives 2, 3, 4, 5, 6.
    if (node.children)
        visitSubtrees(*node.children, [&](const StructureNode& below) { addChildren(ids, below, wanted); });
}

bool isAtOrAbove(const StructureNode& upper, const StructureNode& lower) {
    const StructureNode* node = &lower;
    while (node && node != &upper)
        node = node->parent;
    return node != nullptr;
}

// Shows the id as a signed 32-bit number: 0xFFFFFFFF prints as -1.
long printable(ObjectId id) {
    return static_cast<std::int32_t>(id);
}

int dumpNode(PrintFunction print, const StructureNode& node) {
    print("Obj: ID= %3ld  CLSID= %5ld", printable(node.id), static_cast<long>(node.classId));
    if (node.parent)
        print("  Parent= %3ld", printable(node.parent->id));
    else
        print("  * NO PARENT");
    if (!node.children || node.children->empty())
        return print("  * NO CHILDREN\n");
    print("  Children: ");
    for (const StructureNode* child : *node.children)
        print(" %ld", printable(child->id));
    return print("\n");
}

} // namespace

bool StructureTree::addChild(ObjectId id, ClassId nodeClass, ObjectId parent) {
    if (nodes_.empty())
        topNodes_.push_back(&findOrMake(kStructureRoot, ClassId::StructureRoot));
    if (id == parent || id == kStructureRoot)
        return false;
    // The child is made before the parent is looked up, so an unknown parent gives false but
    // leaves the child known and unlinked. A node that exists already keeps its class, and link
    // judges it by that one.
    StructureNode& child = findOrMake(id, nodeClass);
    StructureNode* parentNode = find(parent);
    return parentNode && link(child, *parentNode);
}

bool StructureTree::link(StructureNode& child, StructureNode& parent) {
    // The second test prevents cycles, on which the climbing loops would never end. In a chain 1,
    // 2, 3, linking 2 below 3 is refused, because the climb from 3 meets 2.
    if (!canLink(child.classId, parent.classId) || isAtOrAbove(child, parent))
        return false;
    if (child.parent == &parent)
        return true;
    // This waits until the checks have passed, so a refused move keeps the old link. It must come
    // before the new parent is set, because unlink finds the old list through the old parent.
    unlink(child);
    if (!parent.children)
        parent.children.emplace();
    parent.children->push_back(&child);
    child.parent = &parent;
    return true;
}

void StructureTree::unlink(StructureNode& child) {
    // For a known but unlinked node this is the top list, where the erase finds nothing. The
    // node's own children stay attached.
    if (StructureNodeList* siblings = siblingsOf(child))
        std::erase(*siblings, &child);
    child.parent = nullptr;
}

StructureNodeList* StructureTree::siblingsOf(const StructureNode& node) {
    if (!node.parent)
        return &topNodes_;
    std::optional<StructureNodeList>& list = node.parent->children;
    return list ? &*list : nullptr;
}

bool StructureTree::unlinkChild(ObjectId id, ObjectId parent) {
    StructureNode* child = find(id);
    if (!child || !child->parent || child->parent->id != parent)
        return false;
    unlink(*child);
    return true;
}

bool StructureTree::removeObject(ObjectId id) {
    StructureNode* node = find(id);
    if (!node || id == kStructureRoot)
        return false;
    unlink(*node);
    TSIdList doomed{id};
    // All ids are collected before the first erase, because the walk reads the nodes themselves.
    addDescendants(doomed, *node, kAnyClass);
    for (const ObjectId each : doomed)
        nodes_.erase(each);
    return true;
}

bool StructureTree::setClassOf(ObjectId id, ClassId nodeClass) {
    StructureNode* node = find(id);
    if (node)
        node->classId = nodeClass;
    return node != nullptr;
}

TSIdList StructureTree::relativesOfClass(ObjectId id, ClassId wanted) const {
    TSIdList ids;
    if (const StructureNode* node = find(id)) {
        for (const StructureNode* above = node->parent; above; above = above->parent)
            addIfOfClass(ids, *above, wanted);
        addDescendants(ids, *node, wanted);
    }
    return ids;
}

TSIdList StructureTree::childrenOfClass(ObjectId id, ClassId wanted) const {
    TSIdList ids;
    if (const StructureNode* node = find(id))
        addChildren(ids, *node, wanted);
    return ids;
}

TSIdList StructureTree::parentOfClass(ObjectId id, ClassId wanted) const {
    TSIdList ids;
    if (const StructureNode* node = find(id); node && node->parent)
        addIfOfClass(ids, *node->parent, wanted);
    return ids;
}

// Uses no state of the tree. From {1, 2, 3} to {2, 3, 4}, 1 is removed and 4 is added.
IdListDifference StructureTree::diffIdLists(const TSIdList& first, const TSIdList& second) const {
    IdListDifference difference;
    for (const ObjectId id : first)
        if (!second.contains(id))
            difference.removed.addUnique(id);
    for (const ObjectId id : second)
        if (!first.contains(id))
            difference.added.addUnique(id);
    return difference;
}

int StructureTree::dump(PrintFunction print) const {
    TSStructureBase::dump(print);
    print(" :- TSStructureBase\n");
    int printed = print("%30s\n", "");
    if (nodes_.empty())
        return print("No objects in view\n");
    for (const auto& [id, node] : nodes_)
        printed = dumpNode(print, node);
    return printed;
}

bool StructureTree::save(TSArchive& archive) const {
    FieldWriter write(archive);
    write(static_cast<std::int32_t>(topNodes_.size()));
    // Unlinked nodes are not reached, and so not stored. A root with two childless nodes is
    // written as a count of 1, the root with its mark and a count of 2, then the two nodes.
    visitSubtrees(topNodes_, [&write](const StructureNode& node) {
        write(node.id, static_cast<std::uint32_t>(node.classId), node.children ? kHasChildren : kHasNoChildren);
        if (node.children)
            write(static_cast<std::int32_t>(node.children->size()));
    });
    return !archive.failed();
}

bool StructureTree::load(TSArchive& archive, std::int32_t version) {
    clear();
    if (version != kVersion || readNodes(archive))
        return true;
    clear();
    return false;
}

/// An id that is stored twice stays where it was first met, and gains the children of its repetition.
bool StructureTree::readNodes(TSArchive& archive) {
    struct OpenList {
        StructureNode* owner;
        std::size_t unread;
    };
    FieldReader read(archive);
    std::vector<OpenList> open{{nullptr, read.count(kStoredNodeBytes)}};
    while (!open.empty()) {
        if (open.back().unread == 0) {
            open.pop_back();
            continue;
        }
        // Counted down before the push below, after which the last entry may be the new list
        // instead of this one.
        --open.back().unread;
        ObjectId id = 0;
        std::uint32_t nodeClass = 0;
        char mark = kHasNoChildren;
        if (!read(id, nodeClass, mark))
            return false;

        // Must be asked before findOrMake, after which the id is always present.
        const bool isNew = !nodes_.contains(id);
        StructureNode& node = findOrMake(id, static_cast<ClassId>(nodeClass));
        if (isNew) {
            // siblingsOf goes by the parent, so this is set first; a null owner leads to the top
            // nodes.
            node.parent = open.back().owner;
            StructureNodeList* siblings = siblingsOf(node);
            if (!siblings)
                return false;
            siblings->push_back(&node);
        }
        if (mark == kHasChildren) {
            if (!node.children)
                node.children.emplace();
            // The children follow their node directly in the record, so their list is read to its
            // end before the remaining siblings.
            open.push_back({&node, read.count(kStoredNodeBytes)});
        }
    }
    return !archive.failed();
}

void StructureTree::clear() {
    topNodes_.clear();
    nodes_.clear();
}

const StructureNode* StructureTree::find(ObjectId id) const {
    const auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : &found->second;
}

StructureNode* StructureTree::find(ObjectId id) {
    return const_cast<StructureNode*>(std::as_const(*this).find(id));
}

StructureNode& StructureTree::findOrMake(ObjectId id, ClassId nodeClass) {
    return nodes_.try_emplace(id, StructureNode{.id = id, .classId = nodeClass}).first->second;
}

} // namespace tessara::validation
