/*
 * Holds the platform layer to its contracts: GUIDs and strings that convert back unchanged,
 * registry lookups that ignore case, and objects that live by their reference count. The runtime
 * test registers a factory, creates objects through it and follows them by serverLockCount. Its
 * order matters: creation must fail before the registration, which is withdrawn at the end.
 */
#include "platform/bstr.h"
#include "platform/registry.h"
#include "platform/server.h"

#include <gtest/gtest.h>

namespace tessara {
namespace {

constexpr CLSID kClass = makeGuid("0123ABCD-4567-89EF-FEDC-BA9876543210");

class Component final : public ComObject<IDispatch, ISupportErrorInfo> {
    HRESULT InterfaceSupportsErrorInfo(const IID&) override { return S_FALSE; }
};

TEST(Guid, TextRoundTrips) {
    EXPECT_EQ(guidText(kClass), "0123ABCD-4567-89EF-FEDC-BA9876543210");
}

TEST(Bstr, AnyFileNameSurvives) {
    EXPECT_EQ(std::u16string(Bstr("a\u00E9\u20AC\U0001F529").get()), u"a\u00E9\u20AC\U0001F529");
    // Bytes that are not valid UTF-8, such as the cut-off E2 82, must come back as they went in.
    for (const std::string name :
         {"", "a\u00E9\u20AC\U0001F529", "latin\xE9", "\xC0\x80", "\xED\xB2\x80", "cut\xE2\x82"})
        EXPECT_EQ(narrow(Bstr(name).get()), name);
    EXPECT_EQ(narrow(nullptr), "");
}

TEST(Registry, DeletingAKeyTakesItsSubkeysButNotItsNamesakes) {
    using registry::Root;
    // "AB" begins with "A" but is not below it.
    for (const char* key : {"A", "A\\B", "AB"})
        registry::setValue(Root::LocalMachine, key, "Name", key);
    EXPECT_EQ(registry::getValue(Root::LocalMachine, "a\\b", "NAME"), "A\\B");
    registry::deleteKey(Root::LocalMachine, "A");
    EXPECT_FALSE(registry::getValue(Root::LocalMachine, "A\\B", "Name"));
    EXPECT_TRUE(registry::getValue(Root::LocalMachine, "AB", "Name"));
}

TEST(Runtime, ObjectsLiveUntilTheirLastReference) {
    EXPECT_FALSE(createInstance<IUnknown>(kClass));
    ClassFactory<Component> factory;
    factory.AddRef();
    CoRegisterClassObject(kClass, &factory);
    const int locks = serverLockCount;

    // The component lacks this interface, so the object made for the request must be gone again,
    // its lock with it.
    EXPECT_FALSE(createInstance<IClassFactory>(kClass));
    EXPECT_EQ(serverLockCount, locks);

    auto identity = createInstance<IUnknown>(kClass);
    auto second = queryInterface<ISupportErrorInfo>(identity.get());
    EXPECT_EQ(queryInterface<IUnknown>(second.get()).get(), identity.get());
    identity.reset();
    EXPECT_EQ(serverLockCount, locks + 1);
    second.reset();
    EXPECT_EQ(serverLockCount, locks);
    CoRegisterClassObject(kClass, nullptr);
}

} // namespace
} // namespace tessara
