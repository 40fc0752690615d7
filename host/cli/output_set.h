#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tessara::host {

/// Whether the name is one that only this program gives: a set's hidden folder, its staging, or the link to the
/// current set.
bool isHiddenName(std::string_view name);
/// The hidden folder of a run's outputs in which `folder` lies, or nothing. Links on the way are followed, since a
/// link to a set is the set.
std::string enclosingSet(const std::filesystem::path& folder);

/// The outputs of a run in one folder, which pass from the earlier set to the new one in a single step.
///
/// Each output stands in the folder under its own name as a link to `.tessara-current/NAME`, and `.tessara-current`
/// is a link to the hidden folder of the set that is whole. A new set is written into a hidden folder of its own and
/// becomes current by the renaming of that one link, so that whatever stops the run, at whatever moment, the folder
/// shows the earlier set or the new one, never a mixture. Links are replaced, never written through, and only links
/// of this form and the hidden folders of sets are ever removed: a user's own files in the folder stay as they are.
///
/// From its construction to its end the object holds the folder for its run alone.
class OutputSet {
public:
    /// Takes the folder, made when it is not there, and clears what a stopped run left. Throws BadInput when another
    /// run holds the folder, when it lies inside another folder's hidden set, when an output's path in a set would be
    /// longer than a path may be, when the folder cannot be made, when something other than a link of this program's
    /// stands under one of `names`, or when the folder takes no folder or link of the set.
    ///
    /// The versions before the set wrote their outputs in place, as files. A folder where `inPlaceMark`, the output by
    /// which such a folder is known, is a file and not a link is one of theirs: the files there under the names of
    /// outputs are that version's, and the first commit replaces them. In any other folder a file under an output's
    /// name is the user's, and is refused.
    OutputSet(const std::filesystem::path& folder, const std::vector<std::string>& names,
              const std::string& inPlaceMark = {});
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;
    /// Discards a set not committed, and takes the folder away again when it made it and it is left empty.
    ~OutputSet();

    /// The file that becomes `NAME` in the folder, new and empty. Valid until the commit.
    std::filesystem::path stage(const std::string& name);
    /// Throws Failure when the content cannot all be written.
    void write(const std::string& name, const std::function<void(std::ostream&)>& writeContent);
    /// Makes the staged files the folder's outputs, in place of all the earlier ones. Throws after Ctrl-C, before
    /// anything changes.
    void commit();

    /// The current set's output of that name, or nothing where the folder holds none of this program's.
    std::filesystem::path current(const std::string& name) const;
    /// Keeps the current output `name` in the folder as `keptAs`, a file of the user's from then on, which replaces
    /// whatever had that name. Does nothing when there is no such output.
    void setAside(const std::string& name, const std::string& keptAs) const;

private:
    void release();
    /// Answers whether the folder is one of a version that wrote its outputs in place.
    bool requireOnlyOutputsUnder(const std::vector<std::string>& names, const std::string& inPlaceMark) const;
    /// What stands under the output `name` that putting its link there would lose, such as "a file that this program
    /// did not write"; nothing when that is only a link, or a file of the current set `set` or of an earlier version.
    std::optional<std::string> whatALinkWouldReplace(const std::string& name, const std::string& set,
                                                     bool isInPlaceVersions) const;
    /// Whether every file of the set stands in the folder under its name as that file, or a copy of it: what a run
    /// leaves that is stopped while it takes an earlier version's files into a set.
    bool holdsOnlyFilesInPlace(const std::string& set) const;
    void clearLeftovers() const;
    void prepareStaging();
    void adoptEarlierFiles();
    void linkOutputs() const;
    /// The links to the new set's names that the current set lacks lead nowhere until the switch: a run that fails
    /// before it takes them away, so that the folder shows the earlier set as it was.
    void removeLinksToNothing() const;
    void removeStaleLinks() const;
    void switchTo(const std::string& set) const;
    std::string currentSet() const;
    /// Makes a set's folder under `name` unless the link to the current set leads there, whether or not a set stood
    /// there before; answers false with errno set.
    bool makeSetFolderAt(const std::filesystem::path& name) const;
    /// A new set's folder, under the first name free for one.
    std::filesystem::path makeSetFolder() const;

    std::filesystem::path folder_;
    int lock_ = -1; ///< The folder's own descriptor, locked.
    bool isMade_ = false;
    std::filesystem::path staging_;
    std::set<std::string> staged_;
    std::string earlierMark_; ///< The mark of a folder of a version that wrote its outputs in place; else empty.
};

} // namespace tessara::host
