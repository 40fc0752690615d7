#include "framework/dbase.h"

#include "framework/app_object_imp.h"
#include "framework/base/file_archive.h"
#include "framework/base/keyed_tables.h"
#include "framework/base/stream_console.h"
#include "framework/class_registry_imp.h"
#include "framework/commands.h"
#include "framework/event_dispatcher_imp.h"
#include "framework/service_manager_imp.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <filesystem>
#include <fstream>

namespace tessara {
namespace {

constexpr const char* kServiceList = "\\Misc\\tswebqel3.ccf";
constexpr const char* kReportFolder = "\\Report";
constexpr const char* kDefaultDatabase = "\\tsreport.tsdb";

TSDatabaseKey newDatabaseKey(const TSAppObject& app) {
    static TSDatabaseKey last = 0;
    do
        ++last;
    while (last == 0 || app.findDatabase(last));
    return last;
}

TSObjectBase* createKeyedValueTable() {
    static const TSValueTraits traits;
    return new TSKeyedValueTable(traits);
}

/// A stored value meant something only to the process that saved it.
bool readValueHook(TSArchive& archive, TSValue& value) {
    std::uint32_t stale = 0;
    value.set(0);
    return archive.readULong(stale) == ArchiveStatus::Ok;
}

/// It does not write the word that the read hook consumes: the archive that has it is only for reading.
bool writeValueHook(TSArchive&, const TSValue&) {
    return true;
}

bool isReadableFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::ifstream(path).is_open();
}

} // namespace

TSDbase::~TSDbase() {
    if (!qel_)
        return;
    qel_.reset();
    setTheQel(nullptr);
}

HRESULT TSDbase::OnInit(BSTR productName) {
    if (initialised_)
        return S_OK;
    if (!qel_ && theQel())
        return E_FAIL;
    return guarded([&] {
        if (!qel_)
            buildApplication();
        const std::optional<std::string> folder = readInstallPath(narrow(productName));
        if (!folder)
            return S_FALSE;
        startServices(*folder + kServiceList);
        initialised_ = true;
        return S_OK;
    });
}

HRESULT TSDbase::OpenStream(TSArchive* pStream) {
    if (!pStream)
        return E_POINTER;
    TSDatabase* database = qel_ ? qel_->getDatabase() : nullptr;
    return guarded([&] { return database && database->load(*pStream) ? S_OK : E_FAIL; });
}

HRESULT TSDbase::OpenDatabase(BSTR bsFilename) {
    if (!qel_)
        return E_FAIL;
    return guarded([&] {
        replaceDatabase();
        registerCommandsAndClasses();

        const std::string name = narrow(bsFilename);
        const std::string path = nativePath(name.empty() ? reportFolder_ + kDefaultDatabase : name);
        if (!isReadableFile(path))
            return E_INVALIDARG;
        TSFileArchive archive(path, ArchiveMode::Binary);
        archive.readHook = readValueHook;
        archive.writeHook = writeValueHook;
        return OpenStream(&archive);
    });
}

HRESULT TSDbase::get_pDatabase(TSDatabase** database) {
    if (!database)
        return E_POINTER;
    *database = pDatabase_;
    return S_OK;
}

HRESULT TSDbase::put_pDatabase(TSDatabase* database) {
    pDatabase_ = database;
    return S_OK;
}

HRESULT TSDbase::get_theQEL(TSQel** qel) {
    if (!qel)
        return E_POINTER;
    *qel = qel_.get();
    return S_OK;
}

HRESULT TSDbase::InterfaceSupportsErrorInfo(const IID& iid) {
    return iid == ITSDbase::kIid ? S_OK : S_FALSE;
}

void TSDbase::buildApplication() {
    auto qel = std::make_unique<TSQelImp>();
    qel->setConsole(new TSStreamConsole);
    qel->setEventDispatcher(new TSEventDispatcherImp(*qel));
    qel->setServiceManager(new TSServiceManagerImp(*qel));
    qel->setPlaceholder(new TSPlaceholder);
    qel->setClassRegistry(new TSClassRegistryImp(*qel));
    qel->setAppObject(new TSAppObjectImp(*qel));
    qel_ = std::move(qel);
    setTheQel(qel_.get());
}

std::optional<std::string> TSDbase::readInstallPath(const std::string& productName) {
    auto folder = registry::getValue(registry::Root::LocalMachine, installKey(productName), kInstallPathValue);
    if (folder)
        reportFolder_ = *folder + kReportFolder;
    return folder;
}

void TSDbase::startServices(const std::string& serviceList) {
    qel_->getEventDispatcher()->suspend();
    qel_->getServiceManager()->loadServiceList(serviceList.c_str());
    qel_->getEventDispatcher()->resume();
}

void TSDbase::replaceDatabase() {
    TSAppObject& app = *qel_->getAppObject();
    if (databaseKey_ != 0) {
        app.removeDatabase(databaseKey_, true);
        qel_->setDatabase(nullptr);
    }
    databaseKey_ = newDatabaseKey(app);
    pDatabase_ = nullptr;
    app.addDatabase(databaseKey_, pDatabase_);
    app.setCurrentDatabase(0, databaseKey_);
}

void TSDbase::registerCommandsAndClasses() {
    TSClassRegistry& classes = *qel_->getClassRegistry();
    classes.addCommand("tssetvar", tssetvarCommand);
    classes.addCommand("tsgroups", tsgroupsCommand);
    classes.registerClass(ClassId::KeyedValueTable, createKeyedValueTable, kKeyedTableVersion);
    classes.registerClass(ClassId::KeyedIdListTable, creatorOf<TSKeyedIdListTable>, kKeyedTableVersion);
}

} // namespace tessara
