#include "interfaces/database_access.h"
#include "services/results/hierarchy/kind.h"
#include "services/results/hierarchy/relations.h"

namespace tessara::hierarchy {
namespace {

constexpr std::int32_t kVersion = 4;
/// Stored records may hold this defeature type, which is now the same as Defeature::kOn.
constexpr std::int32_t kRetiredDefeatureType = 2;

class Model final : public Kind<TSModel> {
public:
    Model() : Kind("UNNAMED_MODEL") {}

    int dump(PrintFunction print) const override;
    bool save(TSArchive& archive) const override {
        return FieldWriter(archive)(name_, accuracy_, storedInteger_, defeature_.type, defeature_.size, meshFlag_);
    }
    bool load(TSArchive& archive, std::int32_t version) override;

    void setEnvironments(const TSIdList& environments) override {
        Relations(*this).setChildren(environments, ClassId::Environment);
    }
    TSIdList getEnvironments() const override { return Relations(*this).children(ClassId::Environment); }
    void setPrototype(ObjectId prototype) override { Relations(*this).replaceChild(prototype, ClassId::Prototype); }
    ObjectId getPrototype() const override { return Relations(*this).child(ClassId::Prototype); }
    ObjectId getProject() const override { return Relations(*this).parent(ClassId::Project); }
    std::int32_t getDrawingUnitSystem() const override;

    double getAccuracy() const override { return accuracy_; }
    void setAccuracy(double accuracy) override { accuracy_ = accuracy; }
    void setDefeature(const Defeature& defeature) override { defeature_ = defeature; }
    Defeature getDefeature() const override { return defeature_; }
    void setMeshFlag(bool adaptive) override { meshFlag_ = adaptive; }
    bool getMeshFlag() const override { return meshFlag_ == 1; }

private:
    void readFields(FieldReader read, std::int32_t version);

    double accuracy_ = 0.0;
    /// Only carried from record to record.
    std::int32_t storedInteger_ = 0;
    std::int32_t meshFlag_ = 1;
    Defeature defeature_;
};

int Model::dump(PrintFunction print) const {
    dumpHeader(print, "TSModel");
    print("Name = %s\n", name_.c_str());
    print("Accuracy : %lg\n", accuracy_);
    print("DefeatureType : %d\n", defeature_.type);
    return print("DefeatureSize : %lg\n", defeature_.size);
}

bool Model::load(TSArchive& archive, std::int32_t version) {
    if (version < 1 || version > kVersion)
        return true;
    readFields(FieldReader(archive), version);
    if (defeature_.type == kRetiredDefeatureType)
        defeature_.type = Defeature::kOn;
    return !archive.failed();
}

void Model::readFields(FieldReader read, std::int32_t version) {
    if (version == 1)
        read.discard<std::uint32_t, TSIdList, TSIdList, std::uint32_t>();
    read(name_, accuracy_);
    if (version < 4)
        read.discard<std::int32_t>();
    read(storedInteger_);
    if (version >= 2)
        read(defeature_.type, defeature_.size);
    // Models from before adaptive meshing keep their fixed accuracy.
    meshFlag_ = 0;
    if (version >= 3)
        read(meshFlag_);
}

std::int32_t Model::getDrawingUnitSystem() const {
    const auto project = lookupForRead<TSProject>(getProject());
    const auto drawing = lookupForRead<TSDrawing>(project ? project->getDrawing() : 0);
    return drawing ? drawing->getUnitSystem() : 0;
}

} // namespace

void registerModel(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Model, creatorOf<Model>, kVersion);
}

} // namespace tessara::hierarchy
