/*
 * Checks against real scratch folders how output files are staged and committed, and which
 * destinations are refused up front. Each test prepares a folder, acts through OutputFiles or
 * requireWritable, then compares file contents and, where leftovers matter, the number of entries.
 * Cases that need another user or a file size limit run the action apart from the test's own
 * state.
 */
#include "host/cli/errors.h"
#include "host/cli/output_files.h"
#include "tests/support/another_user.h"
#include "tests/support/scratch_folder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessara::testing {
namespace {

namespace fs = std::filesystem;
using host::OutputFiles;

auto text(const std::string& content) {
    return [content](std::ostream& out) { out << content; };
}

// Counts hidden names too, so a temporary file left behind shows up as one entry too many.
auto entriesOf(const ScratchFolder& folder) {
    return std::distance(fs::directory_iterator(folder.path()), {});
}

TEST(OutputFiles, AppearTogetherAndOnlyWhenCommittedAndReplaceALinkInTheirPlace) {
    const ScratchFolder folder;
    fs::create_symlink(folder.write("a", "old"), folder.path("link"));
    // The uncommitted pass comes first because a commit replaces the link that both passes start
    // from.
    for (const bool commits : {false, true}) {
        {
            OutputFiles outputs;
            outputs.write(folder.path("link"), text("new"));
            outputs.write(folder.path("b"), text("second"));
            if (commits)
                outputs.commit();
        }
        // Without a commit, the link still reads "old" through to a, and the absent b adds
        // nothing.
        EXPECT_EQ(folder.read("link") + folder.read("b"), commits ? "newsecond" : "old");
        EXPECT_EQ(fs::is_symlink(folder.path("link")), !commits);
        EXPECT_EQ(folder.read("a"), "old");
        EXPECT_EQ(entriesOf(folder), commits ? 3 : 2);
    }
}

TEST(OutputFiles, RefuseAPlaceThatCannotHoldAFile) {
    const ScratchFolder folder;
    for (const std::string& place : {folder.path("absent/a"), folder.path(), folder.write("file", "") + "/a",
                                     std::string("/dev/null"), std::string()})
        EXPECT_THROW(host::requireWritable(place), host::BadInput) << place;
}

TEST(OutputFiles, RefuseBeforeAnyWorkAnotherUsersFileInASharedFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can act as another user";
    const ScratchFolder folder;
    // Others need execute permission here to reach the shared folder inside.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // A folder that anyone may write to, but where only an entry's owner may replace it, as /tmp.
    const fs::path shared = folder.path("shared");
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    folder.write("shared/theirs.vtu", "theirs");
    // With the mode open to all, only the sticky bit and the ownership are left as grounds for
    // refusal.
    fs::permissions(shared / "theirs.vtu", fs::perms::all);
    const auto requireWritableAsAnotherUser = [](const fs::path& file) {
        return asAnotherUser<host::BadInput>([&] { host::requireWritable(file); }, "belongs to another user");
    };
    EXPECT_EQ(requireWritableAsAnotherUser(shared / "theirs.vtu"), kRefusedToAnotherUser);
    EXPECT_EQ(requireWritableAsAnotherUser(shared / "mine.vtu"), kDoneAsAnotherUser);
    EXPECT_EQ(folder.read("shared/theirs.vtu"), "theirs");
}

TEST(OutputFilesDeathTest, AFullDiskLeavesTheEarlierFile) {
    const ScratchFolder folder;
    folder.write("a", "old");
    const auto writeTooMuch = [&] {
        const rlimit room{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &room);
        // Ignoring the signal makes a write past 1000 bytes fail with an error instead of killing
        // the child.
        std::signal(SIGXFSZ, SIG_IGN);
        try {
            OutputFiles outputs;
            outputs.write(folder.path("a"), text(std::string(2000, 'x')));
            outputs.commit();
        } catch (const host::Failure&) {
            // Unwinding has already destroyed outputs here, so _exit does not skip its destructor.
            _exit(7);
        }
    };
    EXPECT_EXIT(writeTooMuch(), ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(folder.read("a"), "old");
    EXPECT_EQ(entriesOf(folder), 1);
}

} // namespace
} // namespace tessara::testing
