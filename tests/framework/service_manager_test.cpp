#include "framework/guid_text.h"
#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "platform/server.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessara::testing {
namespace {

constexpr CLSID kOld{1}, kNew{2}, kMute{3}, kNeedsOld{4};

std::string calls;

template <class Interface, char Name>
struct FakeService : ComObject<Interface> {
    ~FakeService() override { calls += {'~', Name}; }
    HRESULT OnInit(HWND, TSQel*) override {
        calls += {'+', Name};
        return S_OK;
    }
    HRESULT OnTerm() override {
        calls += {'-', Name};
        return S_OK;
    }
    HRESULT GetDescription(char*) override { return S_OK; }
};

struct NeedsOld : FakeService<ITSService, 'd'> {
    HRESULT OnInit(HWND window, TSQel* qel) override {
        qel->getServiceManager()->load(kOld);
        return FakeService::OnInit(window, qel);
    }
    HRESULT OnTerm() override {
        EXPECT_FALSE(theQel()->getServiceManager()->load(kNeedsOld)) << "a service that is ending";
        theQel()->getServiceManager()->unload(kOld);
        return FakeService::OnTerm();
    }
};

class Services : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        serve<FakeService<ITSServiceOld, 'o'>>(kOld);
        serve<FakeService<ITSService, 'n'>>(kNew);
        serve<ComObject<IDispatch>>(kMute);
        serve<NeedsOld>(kNeedsOld);
    }
    void TearDown() override {
        for (const auto& [clsid, factory] : factories)
            CoRegisterClassObject(clsid, nullptr);
    }

    template <class Object>
    void serve(const CLSID& clsid) {
        IClassFactory* factory = new ClassFactory<Object>;
        factory->AddRef();
        factories.emplace_back(clsid, factory);
        CoRegisterClassObject(clsid, factory);
    }

    std::vector<std::pair<CLSID, ComPtr<IClassFactory>>> factories;
    std::optional<LiveQel> live{std::in_place};
    TSServiceManager& manager = *live->qel().getServiceManager();
};

TEST_F(Services, StartOnceAndEndWithTheirLastUse) {
    for (const CLSID& clsid : {kOld, kMute, kNew, kOld})
        EXPECT_TRUE(manager.load(clsid));
    EXPECT_FALSE(manager.load(CLSID{999}));
    EXPECT_EQ(manager.findServices(ITSService::kIid), std::vector{kNew});

    EXPECT_TRUE(manager.unload(kOld));
    EXPECT_EQ(calls, "+o+n");
    EXPECT_TRUE(manager.unload(kOld));
    EXPECT_FALSE(manager.unload(kOld));
    EXPECT_EQ(manager.get(kOld), nullptr);
    EXPECT_EQ(manager.findServices(IUnknown::kIid), (std::vector{kMute, kNew}));

    manager.load(kNew);
    EXPECT_TRUE(LoadedService(kOld).query<ITSServiceOld>());
    live.reset();
    EXPECT_EQ(calls, "+o+n-o~o+o-o~o-n~n");
}

TEST_F(Services, MayLoadAndUnloadEachOtherWhileTheyStartAndEnd) {
    manager.load(kOld);
    manager.load(kNeedsOld);
    manager.unload(kOld);
    manager.unload(kNeedsOld);
    EXPECT_EQ(std::exchange(calls, ""), "+o+d-o~o-d~d");

    manager.load(kNeedsOld);
    live.reset();
    EXPECT_EQ(calls, "+o+d-o~o-d~d");
}

TEST_F(Services, TheHundredAndFirstIsRefused) {
    for (std::uint32_t i = 0; i <= TSServiceManager::kMaxServices; ++i) {
        serve<ComObject<IDispatch>>(CLSID{100 + i});
        EXPECT_EQ(manager.load(CLSID{100 + i}), i < TSServiceManager::kMaxServices);
    }
}

TEST_F(Services, TheListSkipsWhatIsNotAnIdentifierOnALineOfItsOwn) {
    const ScratchFolder folder;
    const std::string old = guidText(kOld);
    const std::string overlong = std::string(132, '#') + old + "\n" + old + std::string(100, ' ') + "\n";
    const std::string list =
        "{" + old + "}\n\n# " + old + "\n" + overlong + guidText(CLSID{999}) + "\n" + guidText(kNew);
    manager.loadServiceList(folder.write("list", list).c_str());
    manager.loadServiceList(folder.path("missing").c_str());
    EXPECT_EQ(calls, "+n");
}

TEST(GuidText, ReadsEitherCaseAndRefusesWhatIsNotHexadecimal) {
    for (const char* good :
         {"6A8F0F60-2B50-11CF-8E28-0000C0DDA90D", " 6a8f0f60-2b50-11cf-8e28-0000c0dda90d the old-style one"})
        EXPECT_EQ(parseGuidText(good), ITSServiceOld::kIid) << good;
    for (const char* bad : {"", "----", "6A8F0F60-2B50-11CF-8E28", "6A8F0F60-2B50-11CF-8E28-0000C0",
                            "6A8F0F6G-2B50-11CF-8E28-0000C0DDA90D", "6A8F0F60-12B50-11CF-8E28-0000C0DDA90D"})
        EXPECT_FALSE(parseGuidText(bad)) << bad;
}

} // namespace
} // namespace tessara::testing
