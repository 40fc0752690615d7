#include "host/cli/engine_session.h"

#include "framework/base/file_archive.h"
#include "framework/base/stream_console.h"
#include "host/cli/database_envelope.h"
#include "host/cli/errors.h"
#include "host/model/model_layer.h"
#include "host/objects/host_classes.h"
#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/mman.h>

namespace tessara::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProductName = "Linux";

Failure incompleteInstallation(const std::string& what) {
    return Failure("the installation is incomplete: " + what + "; keep bin/ and lib/ side by side, or build again");
}

/// Whether the process could still map some tens of megabytes, as much as the largest of the engine's libraries takes.
/// A library that fails to load without that room failed for want of memory, however the loader words it.
bool hasRoomForALibrary() {
    constexpr std::size_t kRoom = std::size_t{64} << 20;
    void* room = mmap(nullptr, kRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return false;
    munmap(room, kRoom);
    return true;
}

ComPtr<ITSDbase> startEngine() {
    const fs::path folder = engineFolder();
    if (const fs::path serviceList = folder / "Misc/tswebqel3.ccf"; !fs::exists(serviceList))
        throw incompleteInstallation(serviceList.string() + " is missing");
    if (const std::string problem = registerServers(folder); !problem.empty()) {
        if (!hasRoomForALibrary())
            throw Failure("memory ran out as the engine's libraries loaded (" + problem +
                          "); give the run more memory");
        throw incompleteInstallation(problem);
    }
    registry::setValue(registry::Root::LocalMachine, installKey(kProductName), kInstallPathValue, folder.string());

    ComPtr<ITSDbase> dbase = createInstance<ITSDbase>(CLSID_TSDbase);
    if (!dbase)
        throw incompleteInstallation("the engine is not in " + folder.string());
    if (dbase->OnInit(Bstr(kProductName).get()) != S_OK)
        throw Failure("the engine would not start");
    return dbase;
}

/// The engine reads one word for each value of a keyed table, and drops it.
bool writeValueWord(TSArchive& archive, const TSValue& /*value*/) {
    archive.writeULong(0);
    return !archive.failed();
}

std::optional<std::string> contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.is_open() || in.bad())
        return std::nullopt;
    return bytes;
}

/// The bytes of a database file whose trailer gives it the size that it has; nothing otherwise. Only the trailer is
/// read before that holds, since a file grown by damage may be far larger than memory.
std::optional<std::string> sealedContentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (!in || size < std::streamoff(kDatabaseTrailerBytes))
        return std::nullopt;
    std::string trailer(kDatabaseTrailerBytes, '\0');
    if (!in.seekg(size - std::streamoff(trailer.size())) || !in.read(trailer.data(), std::streamsize(trailer.size())) ||
        !sealedStreamLength(trailer, std::uint64_t(size)))
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.seekg(0) || !in.read(bytes.data(), std::streamsize(bytes.size())))
        return std::nullopt;
    return bytes;
}

} // namespace

/// Having no window, the program remembers what the mesher would show in one.
class EngineSession::FailureRecorder final : public QelHighlighter {
public:
    void highlight(Topoid entity, bool on) override {
        if (!on)
            std::erase(entities, entity);
        else if (std::ranges::find(entities, entity) == entities.end())
            entities.push_back(entity);
    }

    std::vector<Topoid> entities;
};

fs::path engineFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib/tessara";
}

EngineSession::EngineSession(std::shared_ptr<SolidModel> model, bool verbose) : dbase_(startEngine()) {
    dbase_->get_theQEL(&qel_);
    const std::unique_ptr<TSConsole> standardConsole(qel_->getConsole());
    qel_->setConsole(new TSStreamConsole([verbose, kept = consoleText_](const char* text) {
        // Enough to explain a failure, without growing through a long run.
        constexpr std::size_t kKept = 1 << 16;
        *kept += text;
        if (kept->size() > 2 * kKept)
            kept->erase(0, kept->size() - kKept);
        if (verbose)
            std::fputs(text, stderr);
    }));
    qel_->setModelLayer(new ModelLayer(std::move(model)));
    qel_->setHighlighter(failures_ = new FailureRecorder);
    registerHostClasses(*qel_);
    startEmptyDatabase();
}

EngineSession::~EngineSession() {
    // The host's objects in the database may use the engine while it ends.
    dbase_.reset();
    setTheQel(nullptr);
}

void EngineSession::startEmptyDatabase() {
    // A folder is no database file, and opening one that is not there leaves a new database.
    open(engineFolder());
}

bool EngineSession::openDatabase(const fs::path& file) {
    const std::optional<std::string> content = sealedContentOf(file);
    if (!content || !unsealDatabase(*content)) {
        startEmptyDatabase();
        return false;
    }
    return open(file) == S_OK;
}

HRESULT EngineSession::open(const std::string& file) {
    const HRESULT result = dbase_->OpenDatabase(Bstr(file).get());
    if (!qel_->getDatabase())
        throw Failure("the engine could not start a database");
    setVariable("appname", "Tessara");
    setVariable("installdirectory", engineFolder());
    setVariable("appmode", "batch");
    // Logs and dumps are this run's choice: a stored database must not name files to be overwritten, nor have the
    // mesher write its dumps over the working directory's files.
    for (const char* variable : {"tsmesh debugoutput", "tsloadtransfer output", "tsmesh dumpedges", "tsmesh dumpfaces",
                                 "tsmesh dumpfacesi", "tsmesh dumpelements"})
        setVariable(variable, "");
    // The mesher then tells the console all that it logs, and never opens its default log in the working directory.
    setVariable("tsmesh output", "/dev/null");
    return result;
}

void EngineSession::saveDatabase(const fs::path& file, const fs::path& folder) const {
    bool isSaved = false;
    {
        TSFileArchive archive(file, ArchiveMode::Binary);
        archive.writeHook = writeValueWord;
        isSaved = database().save(archive);
        isSaved = archive.flush() == ArchiveStatus::Ok && isSaved && !archive.failed();
    }
    const std::optional<std::string> stream = isSaved ? contentOf(file) : std::nullopt;
    if (stream) {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << databaseTrailer(*stream);
        out.close();
        isSaved = bool(out);
    }
    if (!isSaved || !stream)
        throw Failure("cannot write the database into " + (folder.empty() ? file.parent_path() : folder).string() +
                      "; is the disk full?");
}

void EngineSession::setVariable(const std::string& name, const std::string& value) {
    if (!database().setVariable(name.c_str(), value.c_str(), false) && !value.empty())
        throw BadInput("the system variable '" + name + "' cannot be set");
}

std::string EngineSession::consoleLine(std::string_view prefix) const {
    std::string found;
    std::istringstream lines(*consoleText_);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix))
            found = line.substr(prefix.size());
    return found;
}

std::vector<Topoid> EngineSession::takeFailedEntities() {
    return std::exchange(failures_->entities, {});
}

} // namespace tessara::host
