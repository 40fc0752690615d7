#pragma once

#include "interfaces/structure.h"
#include "services/validation/branch_list.h"

namespace tessara::validation {

/// The system variable that holds the id of a database's structure tree.
inline constexpr const char* kStructureVariable = "TS_VALIDATION_HIERARCHY";

/// What the service keeps for one database: the way to its structure tree, and its branches. It acts on the current
/// database, so it is used only while its own is current.
class ViewBase final : public TSViewBase {
public:
    ObjectId copyObject(ObjectId id, ObjectId newParent) override;
    bool copyObjectInto(ObjectId id, ObjectId newParent) override { return copyObject(id, newParent) != 0; }
    bool sameKey(ObjectId first, ObjectId second) override;
    ValueKey keyOf(ObjectId id) override;

    ObjectId getStructureId() const override { return structureId_; }
    void setStructureId(ObjectId id) override { structureId_ = id; }
    TSStructureBase* lockStructure(Access access) override;
    void unlockStructure() override;

    BranchList& branchList() { return branchList_; }

private:
    /// 0 until the tree is first needed.
    ObjectId structureId_ = 0;
    /// The database is asked for the first lock only; the others are counted, whatever their access.
    int lockCount_ = 0;
    TSStructureBase* locked_ = nullptr;
    BranchList branchList_;
};

} // namespace tessara::validation
