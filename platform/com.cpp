/*
 * Finds the factory for a class and lets server libraries make themselves known. `registerServers`
 * loads the libraries of a folder; those with a registration entry point can call back into
 * `registerClass`, which writes their path to the registry, and the others are remembered by path.
 * `CoCreateInstance` then goes through `findFactory`, which looks at the factories of this
 * process, the registry and the remembered paths, in that order. A library must therefore be
 * registered or remembered before its classes can be created.
 */
#include "platform/com.h"

#include "platform/registry.h"
#include "platform/server.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <vector>

namespace tessara {
namespace {

struct Runtime {
    // Plain pointers without a reference of their own: a factory must stay alive until it is
    // withdrawn or replaced.
    std::map<CLSID, IClassFactory*> classObjects;
    std::vector<std::string> unregisteredServers;
};

Runtime& runtime() {
    static Runtime instance;
    return instance;
}

void* openLibrary(const std::string& path) {
    // RTLD_NOW makes an unresolved symbol fail here and not in a later call. Opening a loaded
    // library again yields the same one, so lookups may repeat this.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

template <class Function>
Function* entryPoint(void* library, const char* name) {
    return reinterpret_cast<Function*>(dlsym(library, name));
}

std::string classKey(const CLSID& clsid) {
    return "CLSID\\{" + guidText(clsid) + "}";
}

HRESULT factoryFromLibrary(const std::string& path, const CLSID& clsid, ComPtr<IClassFactory>& factory) {
    void* library = openLibrary(path);
    auto* getClassObject = library ? entryPoint<decltype(DllGetClassObject)>(library, "DllGetClassObject") : nullptr;
    // A library that does not load and one without the entry point give the same result.
    if (!getClassObject)
        return CO_E_DLLNOTFOUND;
    void* object = nullptr;
    const HRESULT result = getClassObject(clsid, IClassFactory::kIid, &object);
    // The reference that came with `object` passes to `factory`, which releases it.
    if (succeeded(result))
        factory.reset(static_cast<IClassFactory*>(object));
    return result;
}

HRESULT findFactory(const CLSID& clsid, ComPtr<IClassFactory>& factory) {
    if (const auto found = runtime().classObjects.find(clsid); found != runtime().classObjects.end()) {
        // The query adds a reference, so the `ComPtr` releases its own and not the one of the
        // registering caller.
        factory = queryInterface<IClassFactory>(found->second);
        return factory ? S_OK : E_NOINTERFACE;
    }
    // A registered path settles the matter: if that library fails, its error is returned and the
    // remembered servers are not asked.
    if (const auto path = registry::getValue(registry::Root::Classes, classKey(clsid) + "\\InprocServer32", ""))
        return factoryFromLibrary(*path, clsid, factory);
    // Nothing tells which classes these serve, so each is asked in turn until one succeeds.
    for (const std::string& path : runtime().unregisteredServers)
        if (succeeded(factoryFromLibrary(path, clsid, factory)))
            return S_OK;
    return REGDB_E_CLASSNOTREG;
}

std::vector<std::string> serverLibrariesIn(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".so" && entry.path().filename().string().starts_with("TS"))
            paths.push_back(entry.path());
    // Directory order is unspecified; sorting fixes the order of registration and which load error
    // counts as the first.
    std::ranges::sort(paths);
    return paths;
}

} // namespace

std::string registerServers(const std::string& folder) {
    std::string firstError;
    auto& unregistered = runtime().unregisteredServers;
    for (const std::string& path : serverLibrariesIn(folder)) {
        void* library = openLibrary(path);
        if (!library) {
            // The loader keeps only its latest message, so it is read before the next library is
            // opened. A failure does not stop the loop.
            if (firstError.empty())
                firstError = dlerror();
        } else if (auto* registerServer = entryPoint<decltype(DllRegisterServer)>(library, "DllRegisterServer")) {
            registerServer();
        } else if (std::ranges::find(unregistered, path) == unregistered.end()) {
            unregistered.push_back(path);
        }
    }
    return firstError;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    ComPtr<IClassFactory> factory;
    const HRESULT result = findFactory(clsid, factory);
    return failed(result) ? result : factory->CreateInstance(outer, iid, object);
}

void CoRegisterClassObject(const CLSID& clsid, IClassFactory* factory) {
    if (factory)
        runtime().classObjects[clsid] = factory;
    else
        runtime().classObjects.erase(clsid);
}

// The address must lie in the server itself, because the loader is asked which file contains it.
// That file name is what `findFactory` later reads back and opens.
HRESULT registerClass(const ClassRegistration& entry, const void* addressInServer) {
    Dl_info server{};
    if (!dladdr(addressInServer, &server))
        return E_FAIL;
    const auto set = [](const std::string& key, std::string_view name, std::string_view value) {
        registry::setValue(registry::Root::Classes, key, name, value);
    };
    const std::string key = classKey(entry.clsid);
    const std::string braced = "{" + guidText(entry.clsid) + "}";
    set(key, "", entry.description);
    set(key + "\\InprocServer32", "", server.dli_fname);
    set(key + "\\InprocServer32", "ThreadingModel", entry.threadingModel);
    if (entry.programmable)
        set(key + "\\Programmable", "", "");
    // With a `progId`, `versionIndependentProgId` must be set as well, since strings are built
    // from both.
    if (entry.progId) {
        set(key + "\\ProgID", "", entry.progId);
        set(key + "\\VersionIndependentProgID", "", entry.versionIndependentProgId);
        for (const std::string name : {entry.progId, entry.versionIndependentProgId}) {
            set(name, "", entry.description);
            set(name + "\\CLSID", "", braced);
        }
        set(std::string(entry.versionIndependentProgId) + "\\CurVer", "", entry.progId);
    }
    if (entry.typeLibrary.name)
        set("TypeLib\\{" + guidText(entry.typeLibrary.id) + "}\\" + entry.typeLibrary.version, "",
            entry.typeLibrary.name);
    return S_OK;
}

HRESULT unregisterClass(const ClassRegistration& entry) {
    registry::deleteKey(registry::Root::Classes, classKey(entry.clsid));
    if (entry.progId)
        for (const char* name : {entry.progId, entry.versionIndependentProgId})
            registry::deleteKey(registry::Root::Classes, name);
    // The key is cut above the version, so all versions registered under this identifier go.
    if (entry.typeLibrary.name)
        registry::deleteKey(registry::Root::Classes, "TypeLib\\{" + guidText(entry.typeLibrary.id) + "}");
    return S_OK;
}

} // namespace tessara
