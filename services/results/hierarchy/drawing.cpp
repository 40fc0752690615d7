#include "services/results/hierarchy/kind.h"
#include "services/results/hierarchy/relations.h"

namespace tessara::hierarchy {
namespace {

constexpr std::int32_t kVersion = 1;

class Drawing final : public Kind<TSDrawing> {
public:
    Drawing() : Kind("UNNAMED_DRAWING") {}

    int dump(PrintFunction print) const override {
        dumpHeader(print, "TSDrawing");
        return print("Name = %s\n", name_.c_str());
    }
    bool save(TSArchive& archive) const override { return FieldWriter(archive)(name_, unitSystem_); }
    bool load(TSArchive& archive, std::int32_t version) override {
        return version != kVersion || FieldReader(archive)(name_, unitSystem_);
    }

    void setProjects(const TSIdList& projects) override { Relations(*this).setChildren(projects, ClassId::Project); }
    TSIdList getProjects() const override { return Relations(*this).children(ClassId::Project); }
    void setUnitSystem(std::int32_t unitSystem) override { unitSystem_ = unitSystem; }
    std::int32_t getUnitSystem() const override { return unitSystem_; }

private:
    std::int32_t unitSystem_ = kNoUnitSystem;
};

} // namespace

void registerDrawing(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Drawing, creatorOf<Drawing>, kVersion);
}

} // namespace tessara::hierarchy
