#pragma once

#include "interfaces/qel.h"
#include "interfaces/service.h"
#include "platform/server.h"

#include <cstdio>

namespace tessara {

/// Writes the answer to `GetDescription`: the service's name with the date and time of its build.
inline HRESULT describeService(char* buffer, const char* name) {
    if (buffer)
        std::snprintf(buffer, ITSService::kDescriptionSize, "%s Service: %s %s", name, __DATE__, __TIME__);
    return S_OK;
}

/// The object of a service: it keeps the application object for its library, then starts.
template <class... Interfaces>
class ServiceObject : public ComObject<ITSService, Interfaces...> {
public:
    explicit ServiceObject(const char* name) : name_(name) {}

    HRESULT OnInit(HWND /*hCadHWND*/, TSQel* pTSQel) override {
        if (!pTSQel)
            return E_POINTER;
        setTheQel(pTSQel);
        return guarded([&] {
            start(*pTSQel);
            return S_OK;
        });
    }
    HRESULT OnTerm() override { return S_OK; }
    HRESULT GetDescription(char* lpszVersion) override { return describeService(lpszVersion, name_); }

private:
    /// Registers the service's classes and handlers.
    virtual void start(TSQel& /*qel*/) {}

    const char* name_;
};

} // namespace tessara
