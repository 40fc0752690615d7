#pragma once

#include "interfaces/service.h"
#include "interfaces/service_manager.h"

#include <vector>

namespace tessara {

/// OnInit and OnTerm may load and unload other services, so no position in the list is held across those calls.
class TSServiceManagerImp final : public TSServiceManager {
public:
    explicit TSServiceManagerImp(TSQel& qel) : qel_(qel) {}
    ~TSServiceManagerImp() override;

    bool load(const CLSID& clsid) override;
    bool unload(const CLSID& clsid) override;
    IUnknown* get(const CLSID& clsid) const override;
    bool notImplemented(const CLSID&, std::uint32_t, std::uint32_t) override { return true; }
    void setHostWindow(HWND window) override { hostWindow_ = window; }
    void loadServiceList(const char* path) override;
    std::vector<CLSID> findServices(const IID& iid) const override;

private:
    struct Service {
        CLSID clsid;
        /// 0 only while the service is being ended.
        int useCount;
        ComPtr<IUnknown> object;
        /// Empty when the object answers neither service interface.
        ComPtr<ITSService> lifeCycle;
    };

    void end(Service& service);

    TSQel& qel_;
    std::vector<Service> services_;
    HWND hostWindow_ = nullptr;
};

} // namespace tessara
