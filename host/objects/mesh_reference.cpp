#include "host/objects/stored_object.h"
#include "interfaces/database_access.h"
#include "interfaces/mesh.h"

namespace tessara::host {
namespace {

/// Lets an environment share its prototype's mesh.
class MeshReference final : public StoredObject<MeshReference, Answering<TSPersistentObject, ITSMeshReference>> {
public:
    MeshReference() : StoredObject(ClassId::MeshReference) {}

    static bool fields(auto& self, auto transfer) { return transfer(self.baseMesh_); }

    /// ITSMesh is the base mesh's own interface, so reading through a reference costs nothing. The mesh outlives the
    /// short lookup, since it stays in the database while a reference is attached to it.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (iid == ITSMesh::kIid)
            if (const auto mesh = lookupForRead<TSmesh>(baseMesh_, database() ? database() : currentDatabase()))
                return mesh->QueryInterface(iid, object);
        return StoredObject::QueryInterface(iid, object);
    }

    ObjectId getBaseMesh() const override { return baseMesh_; }
    void setBaseMesh(ObjectId mesh) override { baseMesh_ = mesh; }
    void inheritFrom(const ITSMeshReference& origin) override { baseMesh_ = origin.getBaseMesh(); }
    bool standsForBaseMesh() const override { return true; }

private:
    ObjectId baseMesh_ = 0;
};

} // namespace

void registerMeshReference(TSClassRegistry& registry) {
    registry.registerClass(ClassId::MeshReference, creatorOf<MeshReference>, kStoredVersion);
}

} // namespace tessara::host
