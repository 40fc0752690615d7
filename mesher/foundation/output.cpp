#include "mesher/foundation/output.h"

#include "mesher/foundation/status.h"
#include "platform/paths.h"

#include <fstream>
#include <iostream>
#include <locale>

namespace tessara::mesher {
namespace {

std::unique_ptr<std::ostream> openTextFile(const std::string& path) {
    // Opened anew, a standard error that is redirected to a file would be truncated and overwritten.
    if (path == "/dev/stderr") {
        auto shared = std::make_unique<std::ostream>(std::cerr.rdbuf());
        shared->imbue(std::locale::classic());
        return shared;
    }
    auto file = std::make_unique<std::ofstream>();
    file->imbue(std::locale::classic());
    file->open(nativePath(path));
    return file;
}

} // namespace

void LogFile::open(const std::string& path) {
    // The old stream may be on the same file, and must not flush into it after the truncation.
    close();
    stream_ = openTextFile(path);
    enabled_ = true;
}

void LogFile::close() {
    stream_.reset();
    enabled_ = false;
}

std::ostream& LogFile::stream() {
    if (!stream_)
        stream_ = openTextFile(defaultName_);
    return *stream_;
}

LogFile& mesherLog() {
    static LogFile log("TSMesher.out");
    return log;
}

void reportError(const std::source_location& where) {
    if (!outputEnabled())
        return;
    const int line = static_cast<int>(where.line());
    // The build date and time are this unit's; the mesher is built as a whole, so they stand for every unit. The
    // record is flushed once, at its end: a message record is always followed by one, so nothing is left in the
    // buffer, and a long trail costs a write for each record rather than for each line.
    if (TSConsole* console = mesherConsole())
        console->print("%s \n %d \n %s \n %s \n", where.file_name(), line, __DATE__, __TIME__);
    mesherOutStream() << where.file_name() << '\n' << line << '\n' << __DATE__ << '\n' << __TIME__ << std::endl;
}

void reportErrorMsg(const char* context, int number, const char* message, const std::source_location& where) {
    if (outputEnabled()) {
        if (TSConsole* console = mesherConsole())
            console->print("%s \n %d \n %s \n", context, number, message);
        mesherOutStream() << context << '\n' << number << '\n' << message << '\n';
    }
    reportError(where);
}

} // namespace tessara::mesher
