#include "platform/server.h"
#include "postgfx/server.h"

// The display-model server registers nothing: the runtime asks it for its class object.
tessara::HRESULT DllGetClassObject(const tessara::CLSID& clsid, const tessara::IID& iid, void** object) {
    return tessara::guarded([&] { return tessara::postgfx::getClassObject(clsid, iid, object); });
}

tessara::HRESULT DllCanUnloadNow() {
    return tessara::postgfx::canUnloadNow();
}
