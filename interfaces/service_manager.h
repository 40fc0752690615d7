#pragma once

#include "interfaces/qel.h"
#include "platform/com.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tessara {

/// Loads services by class identifier and counts their uses. A service gets OnInit at its first load and OnTerm when
/// its count falls to zero or the engine ends.
class TSServiceManager {
public:
    static constexpr int kMaxServices = 100;

    virtual ~TSServiceManager() = default;

    /// False when the class cannot be created, is being ended, or would be one too many.
    virtual bool load(const CLSID& clsid) = 0;
    /// False when the class is not loaded.
    virtual bool unload(const CLSID& clsid) = 0;
    /// The service, without an added reference and valid while it is loaded; null when it is not.
    virtual IUnknown* get(const CLSID& clsid) const = 0;
    /// Does nothing and answers true.
    virtual bool notImplemented(const CLSID& clsid, std::uint32_t, std::uint32_t) = 0;
    /// The window handed to services that start from now on.
    virtual void setHostWindow(HWND window) = 0;
    /// Loads the class of every line that is an identifier without braces. A missing file loads nothing.
    virtual void loadServiceList(const char* path) = 0;
    /// The loaded services that answer the interface, in the order of their loading.
    virtual std::vector<CLSID> findServices(const IID& iid) const = 0;
};

/// One use of a service, given back at the end of the scope; false when the service could not be loaded.
/// Declare it before the interfaces taken from it, so that they are released first.
class LoadedService {
public:
    explicit LoadedService(const CLSID& clsid) : clsid_(clsid) {
        TSServiceManager* manager = theQel() ? theQel()->getServiceManager() : nullptr;
        if (manager && manager->load(clsid))
            manager_ = manager;
    }
    LoadedService(const LoadedService&) = delete;
    LoadedService& operator=(const LoadedService&) = delete;
    ~LoadedService() { unload(); }

    explicit operator bool() const { return manager_ != nullptr; }

    /// Empty when the service is not loaded or does not answer the interface.
    template <class Interface>
    ComPtr<Interface> query() const {
        return queryInterface<Interface>(manager_ ? manager_->get(clsid_) : nullptr);
    }

    /// Gives the use back early.
    void unload() {
        if (TSServiceManager* manager = std::exchange(manager_, nullptr))
            manager->unload(clsid_);
    }

private:
    TSServiceManager* manager_ = nullptr;
    CLSID clsid_;
};

} // namespace tessara
