#pragma once

#include "interfaces/class_id.h"
#include "interfaces/class_registry.h"
#include "interfaces/console.h"
#include "interfaces/qel.h"
#include "platform/com.h"

#include <cstdint>
#include <memory>

namespace tessara {

class TSInterfaceProvider;

/// The base of every object that has a class number. Its reference count is nominal: objects are deleted explicitly.
class TSObjectBase : public IUnknown {
public:
    explicit TSObjectBase(ClassId classId) : classId_(classId) {}
    /// The interface provider serves one object, so a copy gets its own and an assignment leaves it in place.
    TSObjectBase(const TSObjectBase& other) : IUnknown(), classId_(other.classId_) {}
    TSObjectBase& operator=(const TSObjectBase&) { return *this; }

    /// Answered by the host's interface provider, which is made on first use.
    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override { return 0; }
    std::uint32_t Release() override { return 0; }
    virtual ~TSObjectBase() = default;

    /// Answers what the last call of `print` answered.
    virtual int dump(PrintFunction print) const { return print("Tessara CLSID = %08ld", static_cast<long>(classId_)); }

    ClassId classId() const { return classId_; }

private:
    ClassId classId_;
    std::unique_ptr<TSObjectBase> inner_;
};

/// The inner object, registered by the host as ClassId::InterfaceProvider, that answers QueryInterface for another.
class TSInterfaceProvider : public TSObjectBase {
public:
    TSInterfaceProvider() : TSObjectBase(ClassId::InterfaceProvider) {}

    HRESULT QueryInterface(const IID& iid, void** object) override = 0;
    /// Called once, before any query. The outer object owns this one.
    virtual void setOuter(TSObjectBase& outer) = 0;
};

/// A new object from the class registry; null when the class is unknown or is not a T. Not for ClassId::ViewBase.
template <class T = TSObjectBase>
std::unique_ptr<T> createObject(ClassId classId) {
    TSClassRegistry* registry = theQel() ? theQel()->getClassRegistry() : nullptr;
    if (!registry || classId == ClassId::ViewBase)
        return nullptr;
    std::unique_ptr<TSObjectBase> object(registry->create(classId));
    if (!dynamic_cast<T*>(object.get()))
        return nullptr;
    return std::unique_ptr<T>(dynamic_cast<T*>(object.release()));
}

/// The creator to register for a class that needs no constructor arguments.
template <class T>
TSObjectBase* creatorOf() {
    return new T;
}

inline HRESULT TSObjectBase::QueryInterface(const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!inner_) {
        auto provider = createObject<TSInterfaceProvider>(ClassId::InterfaceProvider);
        if (!provider)
            return E_NOINTERFACE;
        provider->setOuter(*this);
        inner_ = std::move(provider);
    }
    return inner_->QueryInterface(iid, object);
}

} // namespace tessara
