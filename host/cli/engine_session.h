#pragma once

#include "host/model/solid_model.h"
#include "interfaces/database.h"
#include "interfaces/dbase.h"
#include "interfaces/qel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessara::host {

/// The engine's folder, with its libraries and service list, found from the running program's own location.
std::filesystem::path engineFolder();

/// The engine, brought up on one part with the host's classes and an empty database; it ends with the session.
/// A process has one session at a time. Objects of the engine's classes must not outlive it.
class EngineSession {
public:
    /// With `verbose` the engine's console and the mesher's log go to the standard error; otherwise nowhere.
    /// Throws Failure when the installation is incomplete.
    EngineSession(std::shared_ptr<SolidModel> model, bool verbose);
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
    ~EngineSession();

    TSQel& qel() const { return *qel_; }
    /// Opening or starting a database replaces this one.
    TSDatabase& database() const { return *qel_->getDatabase(); }

    void startEmptyDatabase();
    /// The file holds the engine's stream in the program's envelope (see database_envelope.h). False, with an empty
    /// database, when the file is missing, damaged or cut short, or the engine cannot load what it holds.
    bool openDatabase(const std::filesystem::path& file);
    /// Writes what has been committed, in its envelope, into a new or empty file. Throws Failure, naming `folder`, or
    /// else the file's.
    void saveDatabase(const std::filesystem::path& file, const std::filesystem::path& folder = {}) const;

    /// Sets a system variable of the open database; an empty value removes it. Throws BadInput for a read-only one.
    void setVariable(const std::string& name, const std::string& value);

    /// The last line that the engine's console printed starting with `prefix`, without it; empty when none did.
    std::string consoleLine(std::string_view prefix) const;

    /// The entities on which the mesher has given up since the last call, the likeliest cause first.
    std::vector<Topoid> takeFailedEntities();

private:
    class FailureRecorder;

    HRESULT open(const std::string& file);

    ComPtr<ITSDbase> dbase_;
    TSQel* qel_ = nullptr;
    FailureRecorder* failures_ = nullptr; ///< Belongs to `qel_`.
    std::shared_ptr<std::string> consoleText_ = std::make_shared<std::string>();
};

} // namespace tessara::host
