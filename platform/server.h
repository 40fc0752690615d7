#pragma once

// What a server is made of: reference-counted objects, a class factory, and the entry points.

#include "platform/com.h"

#include <new>
#include <type_traits>

extern "C" {
TS_EXPORT tessara::HRESULT DllGetClassObject(const tessara::CLSID& clsid, const tessara::IID& iid, void** object);
TS_EXPORT tessara::HRESULT DllCanUnloadNow();
TS_EXPORT tessara::HRESULT DllRegisterServer();
TS_EXPORT tessara::HRESULT DllUnregisterServer();
}

namespace tessara {

/// Live objects and locks of this server. Symbols are hidden, so every library counts its own.
inline int serverLockCount = 0;

/// Runs the body of an entry point, turning an exception into a failure code: none may leave a library.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

/// Reference counting and `QueryInterface` for an object that implements the listed interfaces. The first is its
/// identity. It starts without a reference, deletes itself with the last one, and keeps the server locked meanwhile.
template <class First, class... Others>
class ComObject : public First, public Others... {
public:
    ComObject() { ++serverLockCount; }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() { --serverLockCount; }

    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        const bool isIdentity =
            iid == IUnknown::kIid || (std::is_base_of_v<IDispatch, First> && iid == IDispatch::kIid);
        if (isIdentity || iid == First::kIid)
            *object = static_cast<First*>(this);
        // Each match hands out its interface in the test; a pointer to this object is never null.
        // NOLINTNEXTLINE(bugprone-assignment-in-if-condition)
        else if (!((iid == Others::kIid && (*object = static_cast<Others*>(this))) || ...))
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++references_; }
    // Not inlined: the compiler cannot see that only the last release deletes, and warns of a use after free.
    [[gnu::noinline]] std::uint32_t Release() override {
        const std::uint32_t left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::uint32_t references_ = 0;
};

/// Makes an object and asks it for an interface; the object is gone again when it does not answer.
template <class Object>
HRESULT createAndQuery(const IID& iid, void** object) {
    return guarded([&] {
        auto* made = new Object;
        made->AddRef();
        const HRESULT result = made->QueryInterface(iid, object);
        made->Release();
        return result;
    });
}

/// The class factory of every server that needs no behaviour of its own.
template <class Object>
class ClassFactory final : public ComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        return outer ? CLASS_E_NOAGGREGATION : createAndQuery<Object>(iid, object);
    }
    HRESULT LockServer(bool lock) override {
        serverLockCount += lock ? 1 : -1;
        return S_OK;
    }
};

struct TypeLibrary {
    GUID id{};
    const char* name = nullptr;
    const char* version = "1.0";
};

/// What a server writes into the registry about its class.
struct ClassRegistration {
    CLSID clsid;
    const char* description = "";
    const char* progId = nullptr;
    const char* versionIndependentProgId = nullptr;
    const char* threadingModel = "Both";
    bool programmable = false;
    TypeLibrary typeLibrary{};
};

/// Registers the class as served by the library that holds `addressInServer`.
TS_EXPORT HRESULT registerClass(const ClassRegistration& entry, const void* addressInServer);
TS_EXPORT HRESULT unregisterClass(const ClassRegistration& entry);

} // namespace tessara

/// Defines the four entry points of a server of one class, described by a constant `ClassRegistration`.
#define TS_SERVER_ENTRY_POINTS(Object, registration)                                                                   \
    tessara::HRESULT DllGetClassObject(const tessara::CLSID& clsid, const tessara::IID& iid, void** object) {          \
        if (clsid != (registration).clsid)                                                                             \
            return tessara::CLASS_E_CLASSNOTAVAILABLE;                                                                 \
        /* NOLINTNEXTLINE(bugprone-macro-parentheses): a template argument cannot be parenthesised */                  \
        return tessara::createAndQuery<tessara::ClassFactory<Object>>(iid, object);                                    \
    }                                                                                                                  \
    tessara::HRESULT DllCanUnloadNow() {                                                                               \
        return tessara::serverLockCount == 0 ? tessara::S_OK : tessara::S_FALSE;                                       \
    }                                                                                                                  \
    tessara::HRESULT DllRegisterServer() {                                                                             \
        return tessara::guarded([] { return tessara::registerClass(registration, &tessara::serverLockCount); });       \
    }                                                                                                                  \
    tessara::HRESULT DllUnregisterServer() {                                                                           \
        return tessara::guarded([] { return tessara::unregisterClass(registration); });                                \
    }
