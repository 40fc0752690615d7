#include "host/cli/output_files.h"

#include "host/cli/errors.h"
#include "host/cli/interrupt.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace tessara::host {
namespace {

namespace fs = std::filesystem;

std::string cannotWrite(const fs::path& file, int error) {
    return "cannot write " + file.string() + ": " + std::strerror(error);
}

/// Where the content belongs: a link is written through, not replaced.
fs::path resolved(const fs::path& file) {
    std::error_code error;
    fs::path target = fs::weakly_canonical(fs::absolute(file, error), error);
    if (error)
        throw BadInput(cannotWrite(file, error.value()));
    return target;
}

/// A full disk may show only here, and without it a power cut could leave the new name on an empty file.
bool reachesDisk(const fs::path& file) {
    const int descriptor = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool isSynchronised = fdatasync(descriptor) == 0 || errno == EINVAL;
    return close(descriptor) == 0 && isSynchronised;
}

} // namespace

void requireWritable(const fs::path& file) {
    const fs::path target = resolved(file);
    std::error_code ignored;
    if (fs::exists(target, ignored) && !fs::is_regular_file(target, ignored))
        throw BadInput("cannot write " + file.string() + ": something that is not a file has that name");
    if (access((target.parent_path() / ".").c_str(), W_OK | X_OK) != 0)
        throw BadInput(cannotWrite(file, errno) + "; choose a folder that exists and that you may write to");
}

OutputFiles::~OutputFiles() {
    std::error_code ignored;
    for (const Staged& file : staged_)
        fs::remove(file.temporary, ignored);
}

fs::path OutputFiles::stage(const fs::path& file) {
    constexpr mode_t kReadAndWrite = 0666;
    requireWritable(file);
    const fs::path target = resolved(file);
    for (int attempt = 0;; ++attempt) {
        const fs::path temporary = target.parent_path() / (".tessara-" + std::to_string(attempt) + ".partial");
        if (const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kReadAndWrite);
            descriptor >= 0) {
            close(descriptor);
            return staged_.emplace_back(Staged{temporary, target}).temporary;
        }
        if (errno != EEXIST)
            throw Failure(cannotWrite(file, errno));
    }
}

void OutputFiles::write(const fs::path& file, const std::function<void(std::ostream&)>& writeContent) {
    std::ofstream stream(stage(file), std::ios::binary);
    writeContent(stream);
    stream.close();
    if (!stream)
        throw Failure(cannotWrite(file, errno));
}

void OutputFiles::commit() {
    for (const Staged& file : staged_)
        if (!reachesDisk(file.temporary))
            throw Failure(cannotWrite(file.target, errno));
    throwIfInterrupted();
    for (; !staged_.empty(); staged_.erase(staged_.begin())) {
        std::error_code error;
        fs::rename(staged_.front().temporary, staged_.front().target, error);
        if (error)
            throw Failure(cannotWrite(staged_.front().target, error.value()));
    }
}

} // namespace tessara::host
