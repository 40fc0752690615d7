#include "host/cli/output_set.h"

#include "host/cli/errors.h"
#include "host/cli/interrupt.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessara::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCurrent = ".tessara-current";
constexpr std::string_view kHiddenPrefix = ".tessara-";
constexpr std::string_view kPartial = ".partial";

std::string cannotWrite(const fs::path& file, int error) {
    return "cannot write " + file.string() + ": " + std::strerror(error);
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

/// ".tessara-N", the folder of a set.
bool isSetName(std::string_view name) {
    return name.starts_with(kHiddenPrefix) && isDigits(name.substr(kHiddenPrefix.size()));
}

/// ".tessara-N.partial", a name that only a stopped run leaves behind.
bool isPartialName(std::string_view name) {
    return name.starts_with(kHiddenPrefix) && name.ends_with(kPartial) &&
           isDigits(name.substr(kHiddenPrefix.size(), name.size() - kHiddenPrefix.size() - kPartial.size()));
}

} // namespace

bool isHiddenName(std::string_view name) {
    return isSetName(name) || isPartialName(name) || name == kCurrent;
}

std::string enclosingSet(const fs::path& folder) {
    std::error_code error;
    const fs::path absolute = fs::absolute(folder, error);
    const fs::path real = error ? folder : fs::weakly_canonical(absolute, error);
    for (const fs::path& part : error ? absolute : real)
        if (isHiddenName(part.string()))
            return part.string();
    return {};
}

namespace {

/// Throws BadInput when a file of a set would lie deeper than the system reaches, which would show only once the work
/// is done. The longest path is that of an output in a hidden folder named with the largest number.
void requireShortEnoughPaths(const fs::path& folder, const std::vector<std::string>& names) {
    const std::string deepest = std::string(kHiddenPrefix) + std::to_string(INT_MAX) + std::string(kPartial);
    for (const std::string& name : names)
        if ((folder / deepest / name).native().size() >= PATH_MAX)
            throw BadInput("the path of " + (folder / name).string() + " would be longer, in its set, than the " +
                           std::to_string(PATH_MAX - 1) + " bytes that a path may have; give -o a shorter one");
}

/// What the folder's entry for an output links to when the link is this program's.
std::string linkTextFor(const std::string& name) {
    return std::string(kCurrent) + "/" + name;
}

/// The text of the link, or nothing when `entry` is not one.
std::string linkText(const fs::path& entry) {
    std::error_code error;
    fs::path text = fs::read_symlink(entry, error);
    return error ? std::string() : text.string();
}

/// The first hidden name free in `folder` on which `make` succeeds; `make` answers false with errno set.
std::string firstFree(const fs::path& folder, std::string_view suffix,
                      const std::function<bool(const fs::path&)>& make) {
    for (int number = 0;; ++number) {
        std::string name = std::string(kHiddenPrefix) + std::to_string(number) + std::string(suffix);
        if (make(folder / name))
            return name;
        if (errno != EEXIST)
            throw Failure(cannotWrite(folder / name, errno));
    }
}

/// Puts a link with `text` at `entry` in one step, whatever stood there, so that no one sees the name missing.
void placeLink(const fs::path& folder, const std::string& text, const fs::path& entry) {
    const std::string temporary =
        firstFree(folder, kPartial, [&](const fs::path& name) { return symlink(text.c_str(), name.c_str()) == 0; });
    if (std::rename((folder / temporary).c_str(), entry.c_str()) != 0) {
        const int error = errno;
        std::error_code ignored;
        fs::remove(folder / temporary, ignored);
        throw Failure(cannotWrite(entry, error));
    }
}

/// Whether the two files hold the same bytes, as a copy made where the file system takes no second name does.
bool haveSameBytes(const fs::path& first, const fs::path& second) {
    std::error_code error;
    if (fs::file_size(first, error) != fs::file_size(second, error) || error)
        return false;
    std::ifstream one(first, std::ios::binary);
    std::ifstream other(second, std::ios::binary);
    return one && other &&
           std::equal(std::istreambuf_iterator<char>(one), {}, std::istreambuf_iterator<char>(other), {});
}

/// Throws BadInput when the folder lets only an entry's owner replace it, as a shared folder with the sticky bit does,
/// and another user's entry stands where the new set must go: the switch to the new set would fail only after the work.
void requireEntriesOfOursWhereTheSetGoes(const fs::path& folder, const std::vector<std::string>& names) {
    struct stat folderStatus {};
    const uid_t user = geteuid();
    // The superuser replaces anyone's entries, as does the owner of the folder.
    if (stat(folder.c_str(), &folderStatus) != 0 || (folderStatus.st_mode & S_ISVTX) == 0 || user == 0 ||
        folderStatus.st_uid == user)
        return;
    std::vector<std::string> entries = names;
    entries.emplace_back(kCurrent);
    for (const std::string& name : entries) {
        struct stat entryStatus {};
        if (lstat((folder / name).c_str(), &entryStatus) == 0 && entryStatus.st_uid != user)
            throw BadInput("cannot replace " + (folder / name).string() + ": it belongs to another user, in a folder " +
                           "that lets only its owner replace it; give -o another folder");
    }
}

/// A full disk may show only here, and without it a power cut could leave the new names on empty files.
bool reachesDisk(const fs::path& file) {
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool isSynchronised = fsync(descriptor) == 0 || errno == EINVAL;
    return close(descriptor) == 0 && isSynchronised;
}

} // namespace

OutputSet::OutputSet(const fs::path& folder, const std::vector<std::string>& names, const std::string& inPlaceMark)
    : folder_(folder) {
    // A run there would change what the other folder shows, and the other's next run would take its outputs away.
    if (const std::string set = enclosingSet(folder_); !set.empty())
        throw BadInput(folder_.string() + " lies inside " + set + ", where another folder keeps its outputs; give -o " +
                       "a folder outside it");
    requireShortEnoughPaths(folder_, names);
    std::error_code error;
    if (!fs::exists(folder_, error)) {
        isMade_ = fs::create_directory(folder_, error);
        if (error)
            throw BadInput("cannot make the folder " + folder_.string() + ": " + error.message() +
                           "; give -o a folder that can be made");
    }
    lock_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ < 0)
        throw BadInput(cannotWrite(folder_, errno) + "; give -o a folder that you may write to");
    // A file system without locks cannot hold the folder, and need not stop the run.
    if (flock(lock_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(lock_);
        throw BadInput("another run is writing into " + folder_.string() +
                       "; wait for it to end, or give -o another folder");
    }
    try {
        if (requireOnlyOutputsUnder(names, inPlaceMark))
            earlierMark_ = inPlaceMark;
        requireEntriesOfOursWhereTheSetGoes(folder_, names);
        clearLeftovers();
        prepareStaging();
    } catch (...) {
        release();
        throw;
    }
}

OutputSet::~OutputSet() {
    release();
}

void OutputSet::release() {
    std::error_code ignored;
    if (!staging_.empty())
        fs::remove_all(staging_, ignored);
    staging_.clear();
    // Only an empty folder goes, so that nothing but a failed run's own folder is taken away.
    if (isMade_)
        rmdir(folder_.c_str());
    isMade_ = false;
    if (lock_ >= 0)
        close(lock_);
    lock_ = -1;
}

bool OutputSet::requireOnlyOutputsUnder(const std::vector<std::string>& names, const std::string& inPlaceMark) const {
    std::error_code error;
    // The link to the current set takes that name in one rename, which no folder gives way to; a copy of the folder
    // that followed its links leaves one there.
    if (fs::is_directory(fs::symlink_status(folder_ / kCurrent, error)))
        throw BadInput("cannot write " + (folder_ / kCurrent).string() + ": a folder that this program did not make " +
                       "has the name of its link to the current outputs; move it away, or give -o another folder");
    const std::string set = currentSet();
    // Only a version before the sets leaves the mark in place as a file: this one links it into a set, and a run
    // stopped while it takes such a folder's files into a set leaves it a file until its link takes its place, the
    // file in the set too once it is taken in. A mark beside a set that holds another is a copy of the user's.
    // A set without the mark is one such a run began only when it holds nothing but those files: a run's own set,
    // which one that failed late leaves without its database, is shown in the folder through links.
    const fs::path mark = folder_ / inPlaceMark;
    const bool isInPlaceVersions =
        !inPlaceMark.empty() && fs::is_regular_file(fs::symlink_status(mark, error)) &&
        (set.empty() ||
         (!fs::exists(fs::symlink_status(folder_ / set / inPlaceMark, error)) && holdsOnlyFilesInPlace(set)) ||
         fs::equivalent(mark, folder_ / set / inPlaceMark, error));
    for (const std::string& name : names)
        if (const std::optional<std::string> lost = whatALinkWouldReplace(name, set, isInPlaceVersions))
            throw BadInput("cannot write " + (folder_ / name).string() + ": " + *lost + " has that name" +
                           (lost->starts_with("a file") ? "; move it away, or give -o another folder" : ""));
    return isInPlaceVersions;
}

std::optional<std::string> OutputSet::whatALinkWouldReplace(const std::string& name, const std::string& set,
                                                            bool isInPlaceVersions) const {
    const fs::path entry = folder_ / name;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(entry, error);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_symlink(status))
        return "something that is not a file";
    // A link is replaced, leaving what it points to as it is; a file would be lost. A file that the current set holds
    // too is an earlier version's output, left by a run stopped once the mark's link had taken its place.
    if (fs::is_regular_file(status) && !isInPlaceVersions &&
        !(!set.empty() && fs::equivalent(entry, folder_ / set / name, error)))
        return "a file that this program did not write";
    return std::nullopt;
}

bool OutputSet::holdsOnlyFilesInPlace(const std::string& set) const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_ / set, error)) {
        const fs::path inPlace = folder_ / entry.path().filename();
        std::error_code ignored;
        if (!fs::is_regular_file(fs::symlink_status(inPlace, ignored)) ||
            !(fs::equivalent(inPlace, entry.path(), ignored) || haveSameBytes(inPlace, entry.path())))
            return false;
    }
    return !error;
}

void OutputSet::clearLeftovers() const {
    const std::string current = currentSet();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if ((isSetName(name) && name != current) || isPartialName(name))
            fs::remove_all(entry.path(), error);
    }
}

/// The new set's folder is made now, and a link is tried beside it and taken away again, so that a folder that takes
/// neither, on a file system without links, one that the system keeps or one that is full, or that lets no entry go,
/// as an append-only one, is refused before the work rather than after.
void OutputSet::prepareStaging() {
    int cause = 0;
    std::string cannotLetGo;
    const auto noting = [&cause](bool isMade) {
        if (!isMade)
            cause = errno;
        return isMade;
    };
    try {
        staging_ =
            folder_ / firstFree(folder_, "", [&](const fs::path& name) { return noting(makeSetFolderAt(name)); });
        const std::string probe = firstFree(
            folder_, kPartial, [&](const fs::path& name) { return noting(symlink(kCurrent, name.c_str()) == 0); });
        if (unlink((folder_ / probe).c_str()) != 0)
            cannotLetGo = "cannot take " + (folder_ / probe).string() + " away again: " + std::strerror(errno);
    } catch (const Failure& error) {
        // A file system can be out of the entries for new names while it still has room for bytes.
        const bool isFull = cause == ENOSPC || cause == EDQUOT;
        const char* advice = isFull ? "; make room on its file system, or give -o a folder on another"
                                    : "; give -o a folder on a file system that takes folders and links";
        throw BadInput(error.what() + std::string(advice));
    }
    // The switch renames a link over another and the next run takes this one's leftovers away.
    if (!cannotLetGo.empty())
        throw BadInput(cannotLetGo + "; give -o a folder whose entries may be renamed and removed");
}

std::string OutputSet::currentSet() const {
    const std::string set = linkText(folder_ / kCurrent);
    std::error_code error;
    return isSetName(set) && fs::is_directory(folder_ / set, error) ? set : std::string();
}

fs::path OutputSet::current(const std::string& name) const {
    fs::path entry = folder_ / name;
    std::error_code error;
    if (linkText(entry) == linkTextFor(name) && !currentSet().empty())
        return entry;
    // An output of a version that wrote its files in place.
    return fs::is_regular_file(fs::symlink_status(entry, error)) ? entry : fs::path();
}

void OutputSet::setAside(const std::string& name, const std::string& keptAs) const {
    const fs::path output = current(name);
    if (output.empty())
        return;
    std::error_code error;
    const fs::path file = fs::is_symlink(fs::symlink_status(output, error)) ? folder_ / currentSet() / name : output;
    // A second name for the same file, which outlives the set's folder; a copy where the file system has none.
    const std::string temporary = firstFree(folder_, kPartial, [&](const fs::path& place) {
        if (link(file.c_str(), place.c_str()) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        if (fs::copy_file(file, place, error))
            return true;
        errno = error.value();
        return false;
    });
    if (std::rename((folder_ / temporary).c_str(), (folder_ / keptAs).c_str()) != 0) {
        const int failure = errno;
        fs::remove(folder_ / temporary, error);
        throw Failure(cannotWrite(folder_ / keptAs, failure));
    }
}

bool OutputSet::makeSetFolderAt(const fs::path& name) const {
    if (mkdir(name.c_str(), 0777) != 0)
        return false;
    // A link left naming a set that is gone, by hand or by a copy that took only some of the folder, would show the new
    // set as the current one while it is written, and take it for the earlier one at the switch. A stop before it goes
    // again leaves an empty set, which shows what the folder showed: nothing.
    std::error_code error;
    if (!fs::equivalent(folder_ / kCurrent, name, error))
        return true;
    rmdir(name.c_str());
    errno = EEXIST;
    return false;
}

fs::path OutputSet::makeSetFolder() const {
    return folder_ / firstFree(folder_, "", [this](const fs::path& name) { return makeSetFolderAt(name); });
}

fs::path OutputSet::stage(const std::string& name) {
    if (staging_.empty())
        staging_ = makeSetFolder();
    fs::path file = staging_ / name;
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 || close(descriptor) != 0)
        throw Failure(cannotWrite(folder_ / name, errno));
    staged_.insert(name);
    return file;
}

void OutputSet::write(const std::string& name, const std::function<void(std::ostream&)>& writeContent) {
    std::ofstream stream(stage(name), std::ios::binary);
    writeContent(stream);
    stream.close();
    if (!stream)
        throw Failure(cannotWrite(folder_ / name, errno));
}

void OutputSet::commit() {
    if (staging_.empty())
        staging_ = makeSetFolder();
    for (const std::string& name : staged_)
        if (!reachesDisk(staging_ / name))
            throw Failure(cannotWrite(folder_ / name, errno));
    if (!reachesDisk(staging_))
        throw Failure(cannotWrite(folder_, errno));
    throwIfInterrupted();
    // The folder was checked before the work, which may have taken hours: a file saved under an output's name since
    // then is the user's, and the earlier set stays rather than lose it.
    for (const std::string& name : staged_)
        if (const std::optional<std::string> lost = whatALinkWouldReplace(name, currentSet(), !earlierMark_.empty()))
            throw Failure("cannot write " + (folder_ / name).string() + ": " + *lost +
                          " has taken that name while the run went on; move it away and run again; the outputs " +
                          "before are kept");

    adoptEarlierFiles();
    const std::string earlier = currentSet();
    try {
        linkOutputs();
        switchTo(staging_.filename().string());
    } catch (const Failure&) {
        removeLinksToNothing();
        throw;
    }
    staging_.clear();
    // Once the switch is on disk, what follows only tidies: a stop from here on leaves the new set whole.
    fsync(lock_);
    removeStaleLinks();
    std::error_code ignored;
    if (!earlier.empty())
        fs::remove_all(folder_ / earlier, ignored);
    isMade_ = false;
}

/// An output that an earlier version wrote in place moves into the current set without changing what the folder
/// shows, so that its link can take its place before the switch. Only a folder of such a version has any.
void OutputSet::adoptEarlierFiles() {
    std::vector<std::string> names(staged_.begin(), staged_.end());
    // An earlier version's database that the new set lacks, as after a late failure, goes with the set it is taken
    // into, so that the next run starts afresh rather than from it.
    const bool isMarkLeft = !earlierMark_.empty() && !staged_.contains(earlierMark_);
    if (isMarkLeft)
        names.push_back(earlierMark_);
    for (const std::string& name : names) {
        const fs::path entry = folder_ / name;
        std::error_code error;
        if (!fs::is_regular_file(fs::symlink_status(entry, error)))
            continue;
        if (currentSet().empty())
            switchTo(makeSetFolder().filename().string());
        const fs::path kept = folder_ / currentSet() / name;
        if (link(entry.c_str(), kept.c_str()) != 0 && errno != EEXIST)
            fs::copy_file(entry, kept, error);
    }
    // Once the set holds it, a stop from here on finds it there, and the folder's files the set's own.
    std::error_code error;
    if (isMarkLeft && !currentSet().empty() &&
        fs::is_regular_file(fs::symlink_status(folder_ / currentSet() / earlierMark_, error)))
        fs::remove(folder_ / earlierMark_, error);
}

void OutputSet::linkOutputs() const {
    for (const std::string& name : staged_)
        if (const fs::path entry = folder_ / name; linkText(entry) != linkTextFor(name))
            placeLink(folder_, linkTextFor(name), entry);
}

void OutputSet::switchTo(const std::string& set) const {
    placeLink(folder_, set, folder_ / kCurrent);
}

void OutputSet::removeLinksToNothing() const {
    for (const std::string& name : staged_) {
        const fs::path entry = folder_ / name;
        std::error_code error;
        if (linkText(entry) == linkTextFor(name) && !fs::exists(entry, error) && !error)
            fs::remove(entry, error);
    }
}

void OutputSet::removeStaleLinks() const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if (!staged_.contains(name) && linkText(entry.path()) == linkTextFor(name))
            fs::remove(entry.path(), error);
    }
}

} // namespace tessara::host
