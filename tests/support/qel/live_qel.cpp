/*
 * Starts an engine for a test and winds it up to an empty database. The steps of the constructor
 * build on each other: the console is captured before services load, so their output is caught
 * too, and the variables are reset last because they are set through the open database.
 */
#include "tests/support/qel/live_qel.h"

#include "framework/base/memory_archive.h"
#include "framework/base/stream_console.h"
#include "framework/dbase.h"
#include "interfaces/service_manager.h"
#include "platform/registry.h"

#include <stdexcept>

namespace tessara::testing {
namespace {

constexpr const char* kProduct = "Tests";
/// Nothing can exist below it: no service list and no default database.
constexpr const char* kEmptyInstallFolder = "/dev/null";

ComPtr<ITSDbase> startEngine() {
    registry::setValue(registry::Root::LocalMachine, installKey(kProduct), kInstallPathValue, kEmptyInstallFolder);
    void* object = nullptr;
    createAndQuery<TSDbase>(ITSDbase::kIid, &object);
    ComPtr<ITSDbase> dbase(static_cast<ITSDbase*>(object));
    if (!dbase || dbase->OnInit(Bstr(kProduct).get()) != S_OK)
        throw std::runtime_error("the engine did not start; is another one running?");
    return dbase;
}

} // namespace

LiveQel::LiveQel(const Options& options) : dbase_(startEngine()) {
    dbase_->get_theQEL(&qel_);
    // Takes over the console that the engine held by raw pointer, and deletes it when the
    // constructor ends.
    const std::unique_ptr<TSConsole> replaced(qel_->getConsole());
    // The callback keeps `this`, so a LiveQel must stay at its address; it can be neither copied
    // nor moved.
    qel_->setConsole(new TSStreamConsole([this](const char* text) { output_ += text; }));

    const std::string loaderMessage = options.services.empty() ? "" : registerServers(TESSARA_ENGINE_DIR);
    for (const CLSID& service : options.services)
        if (!qel_->getServiceManager()->load(service))
            throw std::runtime_error("service " + guidText(service) + " did not load. " + loaderMessage);
    if (options.prepareHost)
        options.prepareHost(*qel_);

    newDatabase();
    // These outlive an engine, and would carry one test's values into the next.
    for (const char* builtIn : {"appname", "installdirectory", "appmode"})
        set(builtIn, "UNKNOWN");
}

void LiveQel::newDatabase() const {
    dbase_->OpenDatabase(nullptr);
}

bool LiveQel::saveAndReload() const {
    TSMemoryArchive archive;
    // atEnd() makes the call fail also when load leaves part of the saved bytes unread.
    return database().save(archive) && database().load(archive) && archive.atEnd();
}

} // namespace tessara::testing
