#pragma once

#include "interfaces/service.h"
#include "platform/server.h"

namespace tessara::hierarchy {

/// Registers the classes of the hierarchy and keeps their groups. Both outlast OnTerm.
class TSHierarchyService final : public ComObject<ITSService> {
public:
    HRESULT OnInit(HWND hCadHWND, TSQel* pTSQel) override;
    HRESULT OnTerm() override { return S_OK; }
    HRESULT GetDescription(char* lpszVersion) override;
};

} // namespace tessara::hierarchy
