#include "framework/service_manager_imp.h"

#include "framework/guid_text.h"
#include "framework/names.h"
#include "platform/paths.h"

#include <algorithm>
#include <fstream>

namespace tessara {
namespace {

constexpr std::size_t kMaxServiceListLine = 132;

ComPtr<ITSService> lifeCycleOf(IUnknown* object) {
    if (ComPtr<ITSServiceOld> old = queryInterface<ITSServiceOld>(object))
        return ComPtr<ITSService>(old.detach());
    return queryInterface<ITSService>(object);
}

} // namespace

TSServiceManagerImp::~TSServiceManagerImp() {
    while (!services_.empty())
        end(services_.front());
}

bool TSServiceManagerImp::load(const CLSID& clsid) {
    if (const auto known = std::ranges::find(services_, clsid, &Service::clsid); known != services_.end()) {
        if (known->useCount == 0)
            return false;
        ++known->useCount;
        return true;
    }
    if (services_.size() >= kMaxServices)
        return false;

    ComPtr<IUnknown> object = createInstance<IUnknown>(clsid);
    if (!object)
        return false;
    ComPtr<ITSService> lifeCycle = lifeCycleOf(object.get());
    services_.push_back({clsid, 1, std::move(object), std::move(lifeCycle)});
    if (ITSService* service = services_.back().lifeCycle.get())
        service->OnInit(hostWindow_, &qel_);
    return true;
}

bool TSServiceManagerImp::unload(const CLSID& clsid) {
    const auto service = std::ranges::find(services_, clsid, &Service::clsid);
    if (service == services_.end())
        return false;
    if (service->useCount > 0 && --service->useCount == 0) {
        end(*service);
        CoFreeUnusedLibraries();
    }
    return true;
}

IUnknown* TSServiceManagerImp::get(const CLSID& clsid) const {
    const auto service = std::ranges::find(services_, clsid, &Service::clsid);
    return service == services_.end() ? nullptr : service->object.get();
}

void TSServiceManagerImp::loadServiceList(const char* path) {
    std::ifstream list(nativePath(std::string(textOrEmpty(path))));
    for (std::string line; std::getline(list, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.size() > kMaxServiceListLine)
            continue;
        if (const std::optional<CLSID> clsid = parseGuidText(line))
            load(*clsid);
    }
}

std::vector<CLSID> TSServiceManagerImp::findServices(const IID& iid) const {
    std::vector<CLSID> found;
    for (const Service& service : services_) {
        void* answer = nullptr;
        if (failed(service.object->QueryInterface(iid, &answer)) || !answer)
            continue;
        static_cast<IUnknown*>(answer)->Release();
        found.push_back(service.clsid);
    }
    return found;
}

void TSServiceManagerImp::end(Service& service) {
    const CLSID clsid = service.clsid;
    service.useCount = 0;
    if (service.lifeCycle)
        service.lifeCycle->OnTerm();

    // The references go only when the list is whole again: the service's destructor may use the manager too.
    const auto position = std::ranges::find(services_, clsid, &Service::clsid);
    const Service ended = std::move(*position);
    services_.erase(position);
}

} // namespace tessara
