#include "probe_service.h"

#include "interfaces/service.h"
#include "platform/registry.h"
#include "platform/server.h"
#include "tests/support/note_object.h"

namespace tessara::testing {
namespace {

HRESULT log(const std::string& call) {
    const auto root = registry::Root::LocalMachine;
    registry::setValue(root, kProbeLogKey, "", registry::getValue(root, kProbeLogKey, "").value_or("") + call);
    return S_OK;
}

class ProbeService final : public ComObject<ITSService> {
public:
    HRESULT OnInit(HWND, TSQel* pTSQel) override {
        setTheQel(pTSQel);
        Note::registerWith(*pTSQel);
        return log("init;");
    }
    HRESULT OnTerm() override {
        const TSQel& qel = *theQel();
        const bool goneBefore = !qel.getDatabase() && !qel.getAppObject() && !qel.getClassRegistry();
        const bool stillThere = qel.getServiceManager() && qel.getEventDispatcher() && qel.getConsole();
        return log(goneBefore && stillThere ? "term at shutdown;" : "term;");
    }
    HRESULT GetDescription(char*) override { return S_OK; }
};

constexpr ClassRegistration kRegistration{.clsid = CLSID_ProbeService};

} // namespace
} // namespace tessara::testing

TS_SERVER_ENTRY_POINTS(tessara::testing::ProbeService, tessara::testing::kRegistration)
