#pragma once

#include "interfaces/console.h"
#include "interfaces/qel.h"

#include <memory>
#include <ostream>
#include <string>

namespace tessara::mesher {

/// A text log that is off until a file is named for it.
class LogFile {
public:
    explicit LogFile(std::string defaultName) : defaultName_(std::move(defaultName)) {}

    bool isEnabled() const { return enabled_; }
    /// Switching off leaves the file open.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    /// Replaces the stream by one on this file, created or truncated, and switches the log on.
    void open(const std::string& path);
    /// Closes the file and switches the log off.
    void close();
    /// Opens the default file, in the current directory, when there is no stream yet. A stream whose file could not
    /// be opened swallows what is written to it. Numbers are written in the C locale.
    std::ostream& stream();

private:
    std::string defaultName_;
    std::unique_ptr<std::ostream> stream_;
    bool enabled_ = false;
};

/// The log of the mesher's reports and error records.
LogFile& mesherLog();

inline bool outputEnabled() {
    return mesherLog().isEnabled();
}
inline std::ostream& mesherOutStream() {
    return mesherLog().stream();
}

/// Null while the mesher has no application object.
inline TSConsole* mesherConsole() {
    return theQel() ? theQel()->getConsole() : nullptr;
}

} // namespace tessara::mesher
