#include "interfaces/database_access.h"
#include "interfaces/mesh.h"
#include "services/results/hierarchy/kind.h"
#include "services/results/hierarchy/relations.h"

namespace tessara::hierarchy {
namespace {

constexpr std::int32_t kVersion = 3;

class Prototype final : public Kind<TSPrototype> {
public:
    Prototype() : Kind("UNNAMED_PROTOTYPE") {}

    int dump(PrintFunction print) const override;
    bool save(TSArchive& archive) const override { return FieldWriter(archive)(name_, part_, material_, text_); }
    bool load(TSArchive& archive, std::int32_t version) override;

    ObjectId getModel() const override { return Relations(*this).parent(ClassId::Model); }
    const std::string& getText() const override { return text_; }
    void setText(std::string text) override { text_ = std::move(text); }
    ValueKey getPartReference() const override { return part_; }
    void setPartReference(const ValueKey& part) override { part_ = part; }
    ObjectId getMaterial() const override { return material_; }
    void setMaterial(ObjectId material) override { material_ = material; }
    void setMesh(ObjectId mesh) override;
    ObjectId getMesh() const override { return Relations(*this).child(ClassId::Mesh); }

private:
    void attachTo(ObjectId mesh) const;
    /// Answers how many users the mesh has left.
    std::int32_t detachFrom(ObjectId mesh) const;

    std::string text_ = "NONE";
    ValueKey part_;
    ObjectId material_ = 0;
};

int Prototype::dump(PrintFunction print) const {
    dumpHeader(print, "TSPrototype");
    print("Name : %s\n", name_.c_str());
    print("Material id : %lu\n", static_cast<unsigned long>(material_));
    return print("Part id : %lu\n", static_cast<unsigned long>(part_.value));
}

bool Prototype::load(TSArchive& archive, std::int32_t version) {
    FieldReader read(archive);
    switch (version) {
    case 1:
        return read(name_) && read.discard<std::uint32_t, std::uint32_t>() && read(part_, material_, text_);
    case 2:
        part_.companion = 0;
        return read(name_, part_.value, material_, text_);
    case kVersion:
        return read(name_, part_, material_, text_);
    default:
        return true;
    }
}

void Prototype::setMesh(ObjectId mesh) {
    const Relations relations(*this);
    const StructureLock structure(Access::Write);
    if (!structure || !relations.exist())
        return;
    if (const ObjectId old = getMesh(); old != 0 && old != mesh) {
        if (detachFrom(old) == 0)
            currentDatabase()->remove(old);
        structure->removeObject(old);
    }
    relations.link(mesh, ClassId::Mesh);
    attachTo(mesh);
}

void Prototype::attachTo(ObjectId mesh) const {
    const auto object = lookupForWrite(mesh);
    if (const auto users = queryInterface<ITSMeshBuild>(object.get()))
        users->attachUser(objectId());
}

std::int32_t Prototype::detachFrom(ObjectId mesh) const {
    const auto object = lookupForWrite(mesh);
    const auto users = queryInterface<ITSMeshBuild>(object.get());
    if (!users)
        return 0;
    users->detachUser(objectId());
    return users->getUserCount();
}

} // namespace

void registerPrototype(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Prototype, creatorOf<Prototype>, kVersion);
}

} // namespace tessara::hierarchy
