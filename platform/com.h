#pragma once

// The component runtime as its clients see it: result codes, reference-counted interfaces, creation by class.

#include "platform/guid.h"

#include <cstdint>
#include <string>
#include <utility>

namespace tessara {

/// Negative for a failure.
using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);

constexpr bool succeeded(HRESULT result) {
    return result >= 0;
}
constexpr bool failed(HRESULT result) {
    return result < 0;
}

/// The host's window. The engine hands it on and never looks at it.
using HWND = void*;

/// The base of every interface. Each interface names its identifier `kIid`.
class IUnknown {
public:
    static constexpr IID kIid = makeGuid("00000000-0000-0000-C000-000000000046");

    /// On success `*object` is the interface, with a reference added; otherwise it is null.
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("00000001-0000-0000-C000-000000000046");

    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

/// Late binding through a type library. There are no type libraries here, so every operation answers E_NOTIMPL.
class IDispatch : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("00020400-0000-0000-C000-000000000046");

    virtual HRESULT GetTypeInfoCount(std::uint32_t* /*count*/) { return E_NOTIMPL; }
    virtual HRESULT GetTypeInfo(std::uint32_t /*index*/, IUnknown** /*typeInfo*/) { return E_NOTIMPL; }
    virtual HRESULT GetIDsOfNames(const char* const* /*names*/, std::uint32_t /*count*/, std::int32_t* /*ids*/) {
        return E_NOTIMPL;
    }
    virtual HRESULT Invoke(std::int32_t /*id*/, void* /*arguments*/, void* /*result*/) { return E_NOTIMPL; }

protected:
    ~IDispatch() = default;
};

class ISupportErrorInfo : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("DF0B3D60-548F-101B-8E65-08002B2BD119");

    virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

/// Owns one reference to an interface.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    /// Takes over a reference that the caller holds.
    explicit ComPtr(Interface* owned) : pointer_(owned) {}
    ComPtr(ComPtr&& other) noexcept : pointer_(other.detach()) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        reset(other.detach());
        return *this;
    }
    ~ComPtr() { reset(); }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface& operator*() const { return *pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    /// Hands the reference to the caller.
    Interface* detach() { return std::exchange(pointer_, nullptr); }
    void reset(Interface* owned = nullptr) {
        if (Interface* old = std::exchange(pointer_, owned))
            old->Release();
    }

private:
    Interface* pointer_ = nullptr;
};

/// The interface of an object; empty when the object is null or does not answer it.
template <class Interface, class Object>
ComPtr<Interface> queryInterface(Object* object) {
    void* answer = nullptr;
    if (!object || failed(object->QueryInterface(Interface::kIid, &answer)))
        return {};
    return ComPtr<Interface>(static_cast<Interface*>(answer));
}

/// Makes the servers in a folder known, as an installer would: loads each "TS*.so" and lets it register itself.
/// A server without self-registration is asked for its class object when an unregistered class is wanted.
/// Answers the loader's message for the first library that would not load, or an empty text.
TS_EXPORT std::string registerServers(const std::string& folder);

/// Creates an object of a class through its server's class factory.
TS_EXPORT HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object);

template <class Interface>
ComPtr<Interface> createInstance(const CLSID& clsid) {
    void* object = nullptr;
    if (failed(CoCreateInstance(clsid, nullptr, Interface::kIid, &object)))
        return {};
    return ComPtr<Interface>(static_cast<Interface*>(object));
}

/// Serves a class from a factory in this process, ahead of any library; a null factory withdraws it.
/// The factory stays the caller's.
TS_EXPORT void CoRegisterClassObject(const CLSID& clsid, IClassFactory* factory);

// Class creators and event handlers outlive the unloading of their service, so a server's code stays mapped until
// the process ends, and there is nothing to set up for a thread. These three mark where a runtime would act.
inline void CoInitialize() {}
inline void CoUninitialize() {}
inline void CoFreeUnusedLibraries() {}

} // namespace tessara
