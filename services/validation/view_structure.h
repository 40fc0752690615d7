#pragma once

#include "services/validation/structure_tree.h"

namespace tessara::validation {

/// The structure tree of a database, stored in it as ClassId::ViewStructure.
class TSViewStructure final : public StructureTree {
public:
    TSViewStructure() : StructureTree(ClassId::ViewStructure) {}

    ObjectId copyObject(ObjectId id, ObjectId newParent) override;
    bool copyObjectInto(ObjectId id, ObjectId newParent) override { return copyObject(id, newParent) != 0; }
    bool sameKey(ObjectId first, ObjectId second) const override { return keyOf(first).equal(keyOf(second)); }
    ValueKey keyOf(ObjectId id) const override;
    bool canLink(ClassId, ClassId) const override { return true; }
};

} // namespace tessara::validation
