#pragma once

#include "interfaces/structure.h"

#include <map>
#include <optional>
#include <vector>

namespace tessara::validation {

struct StructureNode;
/// Siblings, in the order in which they were linked.
using StructureNodeList = std::vector<StructureNode*>;

struct StructureNode {
    ObjectId id = 0;
    ClassId classId = ClassId::None;
    /// Null at the top of the tree, and for a node that is known but not linked.
    StructureNode* parent = nullptr;
    /// Made with the first child and kept when the last has gone; the stored form tells the two apart.
    std::optional<StructureNodeList> children = {};
};

/// Owns the nodes, linked or not.
using StructureIdMap = std::map<ObjectId, StructureNode>;

/// The links, queries and stored form of the tree. No walk recurses, so a stored tree may be of any depth.
class StructureTree : public TSStructureBase {
public:
    static constexpr std::int32_t kVersion = 1;

    using TSStructureBase::TSStructureBase;
    StructureTree(const StructureTree&) = delete;
    StructureTree& operator=(const StructureTree&) = delete;

    int dump(PrintFunction print) const override;
    bool save(TSArchive& archive) const override;
    /// Another version, and a record that cannot be read, leave the tree empty.
    bool load(TSArchive& archive, std::int32_t version) override;

    bool addChild(ObjectId id, ClassId nodeClass, ObjectId parent) override;
    bool removeObject(ObjectId id) override;
    bool unlinkChild(ObjectId id, ObjectId parent) override;
    TSIdList relativesOfClass(ObjectId id, ClassId wanted) const override;
    TSIdList childrenOfClass(ObjectId id, ClassId wanted) const override;
    TSIdList parentOfClass(ObjectId id, ClassId wanted) const override;
    IdListDifference diffIdLists(const TSIdList& first, const TSIdList& second) const override;
    bool setClassOf(ObjectId id, ClassId nodeClass) override;

private:
    StructureNode* find(ObjectId id);
    const StructureNode* find(ObjectId id) const;
    /// The node of that id, which keeps its class, or a new one that is not linked.
    StructureNode& findOrMake(ObjectId id, ClassId nodeClass);
    bool link(StructureNode& child, StructureNode& parent);
    void unlink(StructureNode& child);
    /// The list that holds `node`: its parent's children, or the top nodes. None only in a broken tree, since a
    /// parent has its list before its first child links to it.
    StructureNodeList* siblingsOf(const StructureNode& node);
    bool readNodes(TSArchive& archive);
    void clear();

    StructureIdMap nodes_;
    /// The root alone, unless a stored tree had more; empty before the first link.
    StructureNodeList topNodes_;
};

} // namespace tessara::validation
