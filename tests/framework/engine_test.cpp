// The engine as a host meets it: the real library, created by class identifier.

#include "framework/base/file_archive.h"
#include "framework/base/keyed_tables.h"
#include "interfaces/database_access.h"
#include "interfaces/dbase.h"
#include "interfaces/service_manager.h"
#include "platform/registry.h"
#include "tests/framework/event_log.h"
#include "tests/framework/probe_service/probe_service.h"
#include "tests/support/note_object.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

using registry::Root;

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        registerServers(TESSARA_ENGINE_DIR);
        ASSERT_EQ(registerServers(PROBE_SERVICE_DIR), "");
        registry::deleteKey(Root::LocalMachine, kProbeLogKey);
        registry::setValue(Root::LocalMachine, "Software\\Orvex, Inc.\\Tessara for Probe\\Vistrum V3.0", "InstallPath",
                           install.path());
        install.write("Misc/tswebqel3.ccf", "; services\r\n" + guidText(CLSID_ProbeService) + "\r\n");
        dbase = createInstance<ITSDbase>(CLSID_TSDbase);
        ASSERT_TRUE(dbase);
    }
    void TearDown() override {
        dbase.reset();
        setTheQel(nullptr);
    }

    /// Brings the engine up with a new database.
    void start() {
        ASSERT_EQ(dbase->OnInit(u"Probe"), S_OK);
        TSQel* qel = nullptr;
        dbase->get_theQEL(&qel);
        setTheQel(qel);
        ASSERT_EQ(dbase->OpenDatabase(nullptr), E_INVALIDARG);
        ASSERT_TRUE(currentDatabase());
    }

    void save(const std::string& name, ArchiveMode mode) {
        TSFileArchive archive(install.write(name, ""), mode);
        archive.writeHook = [](TSArchive& to, const TSValue& value) {
            return to.writeULong(value.get()) == ArchiveStatus::Ok;
        };
        ASSERT_TRUE(currentDatabase()->save(archive));
    }

    static std::string probeLog() { return registry::getValue(Root::LocalMachine, kProbeLogKey, "").value_or(""); }

    ScratchFolder install;
    ComPtr<ITSDbase> dbase;
};

TEST_F(Engine, EditsInNestedTransactionsAndLoadsBackInBothModes) {
    ASSERT_NO_FATAL_FAILURE(start());
    const ObjectId kept = addObject(createObject<Note>(Note::kClass));
    const ObjectId dropped = addObject(createObject<Note>(Note::kClass));
    const ObjectId transient = addObject(createObject<Note>(Note::kClass), Lifetime::Transient);
    ASSERT_EQ(transient, 3u);
    {
        Transaction outer;
        lookupForWrite<Note>(kept)->number = 7;
        {
            Transaction inner;
            lookupForWrite<Note>(kept)->text = "  two\nlines";
            currentDatabase()->remove(dropped);
        }
    }
    currentDatabase()->setGroup("Parts", {kept});
    currentDatabase()->setVariable("tsmesh slider", "0.5", true);
    save("Report/tsreport.tsdb", ArchiveMode::Binary);
    save("text.tsdb", ArchiveMode::Text);

    const auto expectSavedState = [&] {
        const auto note = lookupForRead<Note>(kept);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->number, 7);
        EXPECT_EQ(note->text, "  two\nlines");
        EXPECT_FALSE(lookupForRead(dropped));
        EXPECT_FALSE(lookupForRead(transient));
        EXPECT_EQ(currentDatabase()->nextId(), 4u);
        EXPECT_EQ(readVariable("tsmesh slider"), "0.5");
        TSIdList group;
        EXPECT_TRUE(currentDatabase()->getGroup("parts", group));
        EXPECT_EQ(group, TSIdList{kept});
    };
    ASSERT_EQ(dbase->OpenDatabase(u""), S_OK);
    expectSavedState();

    currentDatabase()->clear();
    TSFileArchive text(install.path("text.tsdb"), ArchiveMode::Text);
    ASSERT_EQ(dbase->OpenStream(&text), S_OK);
    expectSavedState();
}

TEST_F(Engine, StartsAListedServiceOnceAndEndsItAfterTheDatabase) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(dbase->OnInit(u"Probe"), S_OK);
    EXPECT_TRUE(LoadedService(CLSID_ProbeService));
    EXPECT_EQ(probeLog(), "init;");
    dbase.reset();
    EXPECT_EQ(probeLog(), "init;term at shutdown;");
}

TEST_F(Engine, AServicesClassesOutliveItsUnloading) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(theQel()->getServiceManager()->unload(CLSID_ProbeService));
    EXPECT_EQ(probeLog(), "init;term;");
    EXPECT_TRUE(createObject<Note>(Note::kClass));
}

TEST_F(Engine, WithoutAnInstallFolderLoadsNothingAndMayBeTriedAgain) {
    TSQel* qel = nullptr;
    dbase->get_theQEL(&qel);
    EXPECT_EQ(qel, nullptr);
    EXPECT_TRUE(failed(dbase->OpenDatabase(nullptr)));

    EXPECT_EQ(dbase->OnInit(u"Unknown"), S_FALSE);
    dbase->get_theQEL(&qel);
    ASSERT_NE(qel, nullptr);
    EXPECT_EQ(probeLog(), "");
    EXPECT_TRUE(failed(dbase->OpenStream(nullptr)));

    EXPECT_EQ(dbase->OnInit(u"Probe"), S_OK);
    EXPECT_EQ(probeLog(), "init;");
    EXPECT_EQ(createInstance<ITSDbase>(CLSID_TSDbase)->OnInit(u"Probe"), E_FAIL);
}

TEST_F(Engine, AMissingOrDamagedFileLeavesANewEmptyDatabase) {
    ASSERT_NO_FATAL_FAILURE(start());
    const EventLog events(*theQel()->getEventDispatcher());
    const std::string replacement = "willUnload;wasUnloaded;key to none;none to key;";
    const struct {
        std::string path;
        HRESULT result;
        std::string heard;
    } cases[] = {{install.path("missing"), E_INVALIDARG, replacement},
                 {install.path(), E_INVALIDARG, replacement},
                 {install.write("short", "\xff\xff\xff\xff"), E_FAIL, replacement + "willLoad;"}};

    for (const auto& [path, result, heard] : cases) {
        const ObjectId id = addObject(std::make_unique<Note>());
        events.take();
        EXPECT_EQ(dbase->OpenDatabase(Bstr(path).get()), result) << path;
        EXPECT_EQ(events.take(), heard);
        EXPECT_FALSE(lookupForRead(id));
        TSDatabase* property = nullptr;
        dbase->get_pDatabase(&property);
        EXPECT_EQ(property, currentDatabase());
    }
    EXPECT_FALSE(std::filesystem::exists(install.path("missing")));
}

TEST_F(Engine, KeyedValuesComeBackFromAFileAsZero) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto table = createObject<TSKeyedValueTable>(ClassId::KeyedValueTable);
    table->setNumber(12);
    table->insert({5, 1}, 7);
    const ObjectId id = addObject(std::move(table));
    save("keyed.tsdb", ArchiveMode::Binary);

    ASSERT_EQ(dbase->OpenDatabase(Bstr(install.path() + "\\keyed.tsdb").get()), S_OK);
    const auto loaded = lookupForRead<TSKeyedValueTable>(id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->number(), 12u);
    EXPECT_EQ(loaded->entries().at({5, 0}).get(), 0u);
}

} // namespace
} // namespace tessara::testing
