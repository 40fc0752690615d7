#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

namespace tessara::host {

/// Throws BadInput unless a file can be put at `file`. Ask before the work, so that the user need not wait to hear it.
void requireWritable(const std::filesystem::path& file);

/// Holds the folder of `file`, from its construction to its end, against a run into the folder, whose outputs would
/// replace the file; writers of single files share it. Throws BadInput while a run holds the folder.
class FolderShare {
public:
    explicit FolderShare(const std::filesystem::path& file);
    FolderShare(const FolderShare&) = delete;
    FolderShare& operator=(const FolderShare&) = delete;
    ~FolderShare();

private:
    int descriptor_ = -1; ///< The folder's, locked for sharing.
};

/// Files that appear whole or not at all. Each is written as a file without a name in its folder (or, where the file
/// system has none, under a hidden name beside its place), and all take their places in `commit`. Until then, and if
/// that is never reached, the earlier files stay as they were; a killed process leaves no partial file behind, and a
/// kill in the moment that a new file replaces an earlier one may leave it whole under a hidden name beside it. A link
/// in a file's place is replaced by the file, never written through.
class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    ~OutputFiles();

    /// Throws Failure when the content cannot all be written.
    void write(const std::filesystem::path& file, const std::function<void(std::ostream&)>& writeContent);
    /// For a writer that opens files itself: the path of an empty file that is to become `file`. It holds no name
    /// of `file`'s and is valid until `commit`.
    std::filesystem::path stage(const std::filesystem::path& file);
    /// Does nothing but throw after Ctrl-C.
    void commit();

private:
    struct Staged {
        std::filesystem::path temporary; ///< What writers open.
        std::filesystem::path target;
        int descriptor = -1; ///< Of an unnamed file, open until it takes its place or is discarded.
        bool isUnnamed = false;
    };
    static void discard(const Staged& file);

    std::vector<Staged> staged_;
};

} // namespace tessara::host
