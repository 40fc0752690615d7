/*
 * Keeps a validation's name, error percentage and validity flag, while its children and
 * environment live in the structure tree and are reached through Relations. Saving therefore
 * writes no links, and loading reads past the id lists that versions 1 and 2 stored.
 */
#include "services/results/hierarchy/kind.h"
#include "services/results/hierarchy/relations.h"

namespace tessara::hierarchy {
namespace {

constexpr std::int32_t kVersion = 4;

class ValidationItem final : public Kind<TSValidationItem> {
public:
    ValidationItem() : Kind("UNNAMED_VALIDATION") {}

    int dump(PrintFunction print) const override { return dumpHeader(print, "TSValidation"); }
    bool save(TSArchive& archive) const override {
        return FieldWriter(archive)(name_, parameters_.errorPercent, parameters_.valid);
    }
    bool load(TSArchive& archive, std::int32_t version) override;

    /// A new child is linked as a result. The solution controller corrects the class of an answer once it is added.
    void setChildren(const TSIdList& children) override {
        // The present children are taken from all classes, not from results alone. A child whose
        // class was corrected would otherwise be missed by the comparison, then linked a second
        // time when wanted and never unlinked when not.
        Relations(*this).setChildren(children, ClassId::Result, kAnyClass);
    }
    TSIdList getChildren() const override { return Relations(*this).children(kAnyClass); }
    ObjectId getEnvironment() const override { return Relations(*this).parent(ClassId::Environment); }
    ValidationParameters getParameters() const override { return parameters_; }
    void setParameters(const ValidationParameters& parameters) override { parameters_ = parameters; }

private:
    ValidationParameters parameters_;
};

bool ValidationItem::load(TSArchive& archive, std::int32_t version) {
    // For a version outside 1 to 4 nothing is read and the item stays as it was.
    if (version < 1 || version > kVersion)
        return true;
    FieldReader read(archive);
    read(name_);
    // Versions before 4 bring no parameters, so values from earlier use must not remain.
    parameters_ = {};
    if (version == 1)
        read.discard<TSIdList, std::uint32_t, std::int32_t>();
    else if (version == 2)
        read.discard<TSIdList, std::int32_t>();
    else if (version == kVersion)
        read(parameters_.errorPercent, parameters_.valid);
    return !archive.failed();
}

} // namespace

void registerValidationItem(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Validation, creatorOf<ValidationItem>, kVersion);
}

} // namespace tessara::hierarchy
