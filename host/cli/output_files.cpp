#include "host/cli/output_files.h"

#include "host/cli/errors.h"
#include "host/cli/interrupt.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessara::host {
namespace {

namespace fs = std::filesystem;

std::string cannotWrite(const fs::path& file, int error) {
    return "cannot write " + file.string() + ": " + std::strerror(error);
}

/// Where the content belongs: the folders on the way are followed, but a link in the file's place is replaced, never
/// written through, since it may lead to a file that is not the user's to lose.
fs::path resolved(const fs::path& file) {
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error);
    fs::path folder = error ? fs::path() : fs::weakly_canonical(absolute.parent_path(), error);
    if (error)
        throw BadInput(cannotWrite(file, error.value()));
    return folder / absolute.filename();
}

/// A full disk may show only here, and without it a power cut could leave the new name on an empty file.
bool reachesDisk(int descriptor) {
    return fdatasync(descriptor) == 0 || errno == EINVAL;
}
bool reachesDisk(const fs::path& file) {
    const int descriptor = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool isSynchronised = reachesDisk(descriptor);
    return close(descriptor) == 0 && isSynchronised;
}

/// Makes a hidden name beside `target` with `make`, which answers false with errno set; the first name free is taken.
fs::path hiddenBeside(const fs::path& target, const std::function<bool(const fs::path&)>& make) {
    for (int attempt = 0;; ++attempt) {
        fs::path name = target.parent_path() / (".tessara-" + std::to_string(attempt) + ".partial");
        if (make(name))
            return name;
        if (errno != EEXIST)
            throw Failure(cannotWrite(target, errno));
    }
}

/// A file without a name in the target's folder, which vanishes with the process unless it is linked in; -1 where
/// the file system has no such files, or the process has no descriptor left to hold one open until the commit.
int unnamedFileBeside(const fs::path& target) {
    constexpr mode_t kReadAndWrite = 0666;
    // Writers reach the file through its descriptor's link, so that needs /proc.
    if (access("/proc/self/fd", X_OK) != 0)
        return -1;
    const int descriptor = open(target.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kReadAndWrite);
    if (descriptor < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != EMFILE &&
        errno != ENFILE)
        throw Failure(cannotWrite(target, errno));
    return descriptor;
}

fs::path linkOf(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

} // namespace

void requireWritable(const fs::path& file) {
    if (file.empty())
        throw BadInput("an output needs a name; give -o one");
    const fs::path target = resolved(file);
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(target, ignored);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_symlink(status))
        throw BadInput("cannot write " + file.string() + ": something that is not a file has that name");
    if (access((target.parent_path() / ".").c_str(), W_OK | X_OK) != 0)
        throw BadInput(cannotWrite(file, errno) + "; choose a folder that exists and that you may write to");
    // A shared folder with the sticky bit, as /tmp, lets only an entry's owner, the folder's and the superuser replace
    // it: the new file would fail to take its name only once the work is done.
    struct stat folderStatus {
    }, entryStatus{};
    if (const uid_t user = geteuid(); user != 0 && stat(target.parent_path().c_str(), &folderStatus) == 0 &&
                                      (folderStatus.st_mode & S_ISVTX) != 0 && folderStatus.st_uid != user &&
                                      lstat(target.c_str(), &entryStatus) == 0 && entryStatus.st_uid != user)
        throw BadInput("cannot replace " + file.string() + ": it belongs to another user, in a folder that lets " +
                       "only its owner replace it; give -o a place of your own");
    // Else the name would fail only once the work is done.
    const long longestName = pathconf(target.parent_path().c_str(), _PC_NAME_MAX);
    if ((longestName > 0 && target.filename().native().size() > static_cast<std::size_t>(longestName)) ||
        target.native().size() >= PATH_MAX)
        throw BadInput(cannotWrite(file, ENAMETOOLONG) + "; give -o a shorter name");
}

FolderShare::FolderShare(const fs::path& file) {
    const fs::path folder = resolved(file).parent_path();
    descriptor_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is for the writing to report, and a file system without locks holds nothing.
    if (descriptor_ >= 0 && flock(descriptor_, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(descriptor_);
        descriptor_ = -1;
        throw BadInput("a run is writing into " + folder.string() +
                       ", which it holds for itself; wait for it to end, or give -o a file in another folder");
    }
}

FolderShare::~FolderShare() {
    if (descriptor_ >= 0)
        close(descriptor_);
}

OutputFiles::~OutputFiles() {
    for (const Staged& file : staged_)
        discard(file);
}

void OutputFiles::discard(const Staged& file) {
    if (file.descriptor >= 0)
        close(file.descriptor);
    if (!file.isUnnamed) {
        std::error_code ignored;
        fs::remove(file.temporary, ignored);
    }
}

fs::path OutputFiles::stage(const fs::path& file) {
    constexpr mode_t kReadAndWrite = 0666;
    requireWritable(file);
    const fs::path target = resolved(file);
    if (const int unnamed = unnamedFileBeside(target); unnamed >= 0)
        return staged_.emplace_back(Staged{linkOf(unnamed), target, unnamed, true}).temporary;
    // A hidden name instead, which only a kill leaves behind.
    const fs::path temporary = hiddenBeside(target, [&](const fs::path& name) {
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kReadAndWrite);
        return descriptor >= 0 && close(descriptor) == 0;
    });
    return staged_.emplace_back(Staged{temporary, target, -1, false}).temporary;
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
        if (!(file.isUnnamed ? reachesDisk(file.descriptor) : reachesDisk(file.temporary)))
            throw Failure(cannotWrite(file.target, errno));
    throwIfInterrupted();
    for (; !staged_.empty(); staged_.erase(staged_.begin())) {
        Staged& file = staged_.front();
        // A name is given only now: the file's own where it is free, else a hidden one that the file's then replaces
        // at once, so that a kill leaves no partial file to be found, and at most a whole one under a hidden name.
        if (file.isUnnamed) {
            if (linkat(AT_FDCWD, linkOf(file.descriptor).c_str(), AT_FDCWD, file.target.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                close(file.descriptor);
                continue;
            }
            file.temporary = hiddenBeside(file.target, [&](const fs::path& name) {
                return linkat(AT_FDCWD, linkOf(file.descriptor).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
                       0;
            });
            file.isUnnamed = false;
        }
        std::error_code error;
        fs::rename(file.temporary, file.target, error);
        if (error)
            throw Failure(cannotWrite(file.target, error.value()));
        if (file.descriptor >= 0)
            close(file.descriptor);
    }
}

} // namespace tessara::host
