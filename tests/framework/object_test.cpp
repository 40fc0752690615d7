#include "framework/array.h"
#include "interfaces/app_object.h"
#include "tests/support/note_object.h"
#include "tests/support/qel/live_qel.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tessara::testing {
namespace {

TEST(Objects, KeepOneInterfaceProviderEachOnceTheHostHasRegisteredIt) {
    static int made;
    made = 0;
    struct Provider : TSInterfaceProvider {
        Provider() { ++made; }
        void setOuter(TSObjectBase& served) override { outer = &served; }
        HRESULT QueryInterface(const IID&, void** object) override {
            *object = static_cast<IUnknown*>(outer);
            return S_OK;
        }
        TSObjectBase* outer = nullptr;
    };

    LiveQel live;
    Note note;
    EXPECT_FALSE(queryInterface<IUnknown>(&note));

    EXPECT_TRUE(live.registry().registerClass(ClassId::InterfaceProvider, nullptr, 1));
    EXPECT_FALSE(live.registry().registerClass(ClassId::InterfaceProvider, creatorOf<Provider>, 2));
    EXPECT_EQ(live.registry().classVersion(ClassId::InterfaceProvider), 2);
    EXPECT_EQ(queryInterface<IUnknown>(&note).get(), &note);
    EXPECT_EQ(queryInterface<IUnknown>(&note).get(), &note);
    Note copy = note;
    EXPECT_EQ(queryInterface<IUnknown>(&copy).get(), &copy);
    EXPECT_EQ(made, 2);
}

TEST(AppObject, SwitchesBetweenDatabasesAndListsItself) {
    LiveQel live;
    TSAppObject& app = *live.qel().getAppObject();
    const TSDatabaseKey first = app.getCurrentKey();
    const TSDatabaseKey second = first + 1000;
    TSDatabase* added = nullptr;
    EXPECT_TRUE(app.addDatabase(second, added));
    EXPECT_FALSE(app.addDatabase(first, added));

    app.setCurrentDatabase(first, second);
    EXPECT_EQ(currentDatabase(), added);
    app.removeDatabase(first, true);
    EXPECT_EQ(currentDatabase(), added);
    app.removeDatabase(second, true);
    EXPECT_EQ(currentDatabase(), nullptr);
    EXPECT_EQ(app.getCurrentKey(), 0u);

    ::testing::internal::CaptureStdout();
    app.dump(std::printf);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Tessara CLSID = 00000003 :- TSAppObject\n" + std::string(30, ' ') + "\n");
}

TEST(IdList, KeepsItsOrderThroughGrowthAndShrinking) {
    TSIdList ids;
    for (ObjectId id = 100; id > 0; --id)
        ids.addUnique(id);
    EXPECT_FALSE(ids.add(7, false));
    EXPECT_TRUE(ids.add(100, true));
    for (ObjectId id = 2; id < 99; ++id)
        ids.remove(id);

    EXPECT_EQ(ids, (TSIdList{100, 99, 1, 100}));
    EXPECT_LE(ids.capacity(), 20);
    EXPECT_EQ(ids.findFrom(100, 1), 3);
    EXPECT_EQ(ids.findFrom(100, 9), -1);
    EXPECT_EQ(ids.at(4), TSIdList::kNoEntry);
    EXPECT_EQ(ids.at(-1), TSIdList::kNoEntry);
    EXPECT_EQ(ids.assign(ids).count(), 4);
}

TEST(Array, GrowsByItsPercentageAndByAtLeastOne) {
    for (const auto& [percent, capacity] : {std::pair(100, 10), {50, 8}, {0, 6}}) {
        TSArray<int> array;
        array.init(5, percent);
        for (int i = 0; i < 6; ++i)
            array.append(i);
        EXPECT_EQ(array.removeAt(1), 1);
        EXPECT_EQ(array.at(1), 2);
        array.setCount(0);
        EXPECT_EQ(array.capacity(), capacity);
    }
}

} // namespace
} // namespace tessara::testing
