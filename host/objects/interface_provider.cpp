// The inner object that answers the host's interfaces for the objects of the hierarchy. Its outer object may be locked
// for writing, and so may that object's parent: it looks neither up, and finds relatives in the structure tree.

#include "host/objects/class_families.h"
#include "interfaces/hierarchy.h"
#include "interfaces/object_links.h"
#include "interfaces/structure.h"

namespace tessara::host {
namespace {

// One instance serves one outer object, which may be an environment, a prototype or a model. What
// kind it is decides which interfaces are answered, and that choice in turn guarantees that the
// pointers used by the interface methods are set.
class InterfaceProvider final : public TSInterfaceProvider, ITSObjectLink, ITSOwnedObjects, ITSModelSettings {
public:
    // Must run before any query: until then no interface is offered. A cast that fails leaves
    // null, which hides the interfaces of that kind. A prototype, for example, gets
    // ITSOwnedObjects but not ITSObjectLink.
    void setOuter(TSObjectBase& outer) override {
        outer_ = &outer;
        environment_ = dynamic_cast<TSEnvironment*>(outer_);
        prototype_ = dynamic_cast<TSPrototype*>(outer_);
        model_ = dynamic_cast<TSModel*>(outer_);
    }

    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = interfaceFor(iid);
        return *object ? S_OK : E_NOINTERFACE;
    }
    // No references are counted, so holding an interface pointer does not keep this object alive.
    std::uint32_t AddRef() override { return 0; }
    std::uint32_t Release() override { return 0; }

private:
    void* interfaceFor(const IID& iid) {
        // Identity belongs to the outer object, so its own IUnknown is handed out, not the
        // provider's.
        if (iid == IUnknown::kIid)
            return static_cast<IUnknown*>(outer_);
        // Each interface is a separate base at its own address. The cast must come before the
        // conversion to void*, or the caller would use the wrong base.
        if (iid == ITSObjectLink::kIid && environment_)
            return static_cast<ITSObjectLink*>(this);
        if (iid == ITSOwnedObjects::kIid && (environment_ || prototype_))
            return static_cast<ITSOwnedObjects*>(this);
        if (iid == ITSModelSettings::kIid && model_)
            return static_cast<ITSModelSettings*>(this);
        return nullptr;
    }

    // Reached only through ITSObjectLink, so environment_ is set. Any class other than Prototype
    // and Mesh gives 0.
    ObjectId getLinkedObject(ClassId linkedClass) const override {
        if (linkedClass == ClassId::Prototype)
            return childOf(environment_->getModel(), ClassId::Prototype);
        return linkedClass == ClassId::Mesh ? environment_->getMesh() : 0;
    }

    void setOwnedObject(ObjectId id, ClassId ownedClass) override {
        if (ownedClass == ClassId::Mesh)
            setMesh(id);
    }

    // The mesh has a field of its own and is tested first. Any other id is taken off an
    // environment's list of contained objects; a prototype ignores it.
    void giveUpObject(ObjectId id) override {
        if (id == getOwnedObject(ClassId::Mesh)) {
            setMesh(0);
        } else if (environment_) {
            TSIdList contained = environment_->getContainedObjects();
            contained.remove(id);
            environment_->setContainedObjects(contained);
        }
    }

    // Looks among the children in the structure tree and does not read the outer object's mesh
    // field.
    ObjectId getOwnedObject(ClassId ownedClass) const override {
        return childOf(environment_ ? environment_->objectId() : prototype_->objectId(), ownedClass);
    }

    bool meshesAdaptively() const override { return model_->getMeshFlag(); }

    void setMesh(ObjectId mesh) {
        if (environment_)
            environment_->setMesh(mesh);
        else
            prototype_->setMesh(mesh);
    }

    TSObjectBase* outer_ = nullptr;
    // The outer object as the one of these that it is.
    TSEnvironment* environment_ = nullptr;
    TSPrototype* prototype_ = nullptr;
    TSModel* model_ = nullptr;
};

} // namespace

void registerInterfaceProvider(TSClassRegistry& registry) {
    registry.registerClass(ClassId::InterfaceProvider, creatorOf<InterfaceProvider>, kStoredVersion);
}

} // namespace tessara::host
