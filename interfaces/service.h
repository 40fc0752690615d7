#pragma once

#include "platform/com.h"

namespace tessara {

class TSQel;

/// The life cycle through which the service manager starts and ends a service.
class ITSService : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("BE505A2A-BA5D-11D0-B1AC-08003666FE02");
    /// The room that `GetDescription` may fill.
    static constexpr int kDescriptionSize = 64;

    virtual HRESULT OnInit(HWND hCadHWND, TSQel* pTSQel) = 0;
    virtual HRESULT OnTerm() = 0;
    /// Writes the service's name and build time; a null buffer gets nothing.
    virtual HRESULT GetDescription(char* lpszVersion) = 0;

protected:
    ~ITSService() = default;
};

/// The same operations under an older identifier, which the service manager asks for first. The mesher answers it.
class ITSServiceOld : public ITSService {
public:
    static constexpr IID kIid = makeGuid("6A8F0F60-2B50-11CF-8E28-0000C0DDA90D");

protected:
    ~ITSServiceOld() = default;
};

inline constexpr CLSID CLSID_TSMesherService = makeGuid("B4D19BDA-C2F5-11D0-A1BC-080036880C03");
inline constexpr CLSID CLSID_TSValidationService = makeGuid("D79D7831-BCAC-11D0-A185-08003620D102");
inline constexpr CLSID CLSID_TSHierarchyService = makeGuid("D79D7813-BCAC-11D0-A185-08003620D102");
inline constexpr CLSID CLSID_TSStrainStressService = makeGuid("4087B5C7-BCA9-11D0-9F91-080036830803");
inline constexpr CLSID CLSID_TSStressSafetyService = makeGuid("4087B5D6-BCA9-11D0-9F91-080036830803");

} // namespace tessara
