// The mesher does not register itself: the runtime finds it by asking for its class object.

#include "mesher/service/mesher_service.h"

tessara::HRESULT DllGetClassObject(const tessara::CLSID& clsid, const tessara::IID& iid, void** object) {
    using namespace tessara;
    if (!isEqualGuid(clsid, CLSID_TSMesherService))
        return E_FAIL;
    return createAndQuery<mesher::TSMesherClassFactory>(iid, object);
}

tessara::HRESULT DllCanUnloadNow() {
    return tessara::serverLockCount == 0 ? tessara::S_OK : tessara::S_FALSE;
}
