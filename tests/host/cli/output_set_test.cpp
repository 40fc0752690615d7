#include "host/cli/errors.h"
#include "host/cli/output_set.h"
#include "tests/support/another_user.h"
#include "tests/support/scratch_folder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <linux/fs.h>
#include <map>
#include <random>
#include <sched.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessara::testing {
namespace {

namespace fs = std::filesystem;
using host::OutputSet;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

/// What a reader of the folder finds: each name it can open, with the content.
std::map<std::string, std::string> visible(const ScratchFolder& folder) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename();
        std::error_code error;
        if (!name.starts_with('.') && fs::is_regular_file(entry.path(), error))
            found[name] = folder.read(name);
    }
    return found;
}

std::vector<std::string> hidden(const ScratchFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        if (entry.path().filename().string().starts_with('.'))
            names.push_back(entry.path().filename());
    return names;
}

/// A whole set leaves its folder and the link to it, and nothing else hidden.
auto onlyTheCurrentSet() {
    return UnorderedElementsAre(".tessara-current", ::testing::MatchesRegex("\\.tessara-[0-9]+"));
}

/// The database, by which a folder of the versions that wrote their outputs in place is known.
constexpr const char* kMark = "study.tsdb";

void commitSet(const fs::path& folder, const std::map<std::string, std::string>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const auto& [name, content] : files)
        names.push_back(name);
    OutputSet set(folder, names, kMark);
    for (const auto& [name, content] : files)
        set.write(name, [&](std::ostream& out) { out << content; });
    set.commit();
}

TEST(OutputSet, ReplacesTheWholeEarlierSetAndLeavesTheUsersFilesAndLinksTargetsAlone) {
    const ScratchFolder folder, elsewhere;
    folder.write("plot-3.png", "the user's");
    // A folder of a version that wrote its outputs in place.
    folder.write("summary.json", "an earlier version's");
    folder.write(kMark, "an earlier version's");
    fs::create_symlink(elsewhere.write("target", "precious"), folder.path("results.vtu"));
    folder.write(".tessara-7.partial", "left by a kill");
    fs::create_directory(folder.path(".tessara-9"));

    commitSet(folder.path(), {{"results.vtu", "1"}, {"summary.json", "1"}, {"plot-1.png", "1"}, {kMark, "1"}});
    EXPECT_EQ(visible(folder), (std::map<std::string, std::string>{{"plot-1.png", "1"},
                                                                   {"plot-3.png", "the user's"},
                                                                   {"results.vtu", "1"},
                                                                   {"summary.json", "1"},
                                                                   {kMark, "1"}}));
    EXPECT_EQ(elsewhere.read("target"), "precious");
    EXPECT_THAT(hidden(folder), onlyTheCurrentSet());

    commitSet(folder.path(), {{"results.vtu", "2"}, {"summary.json", "2"}});
    EXPECT_EQ(visible(folder), (std::map<std::string, std::string>{
                                   {"plot-3.png", "the user's"}, {"results.vtu", "2"}, {"summary.json", "2"}}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path("plot-1.png"))));
    EXPECT_THAT(hidden(folder), onlyTheCurrentSet());

    // A set that is never committed changes nothing, and leaves nothing behind.
    {
        OutputSet set(folder.path(), {"results.vtu"});
        set.write("results.vtu", [](std::ostream& out) { out << "3"; });
        set.setAside("summary.json", "summary.json.kept");
    }
    EXPECT_EQ(folder.read("results.vtu"), "2");
    EXPECT_EQ(folder.read("summary.json.kept"), "2");
    EXPECT_FALSE(fs::is_symlink(folder.path("summary.json.kept")));
    EXPECT_THAT(hidden(folder), onlyTheCurrentSet());
}

TEST(OutputSet, RefusesAFileOfTheUsersUnderAnOutputsNameBeforeAnyWork) {
    // A file under an output's name is an earlier version's only in a folder without a set that holds its database.
    const std::pair<const char*, std::function<void(const ScratchFolder&)>> folders[] = {
        {"a new folder", [](const ScratchFolder&) {}},
        {"a folder with a set",
         [](const ScratchFolder& folder) {
             commitSet(folder.path(), {{kMark, "1"}});
         }},
        {"a new folder with a link as its database",
         [](const ScratchFolder& folder) { fs::create_symlink("elsewhere.tsdb", folder.path(kMark)); }},
        {"a folder with a set whose database the user copied in place of its link",
         [](const ScratchFolder& folder) {
             commitSet(folder.path(), {{kMark, "1"}});
             fs::remove(folder.path(kMark));
             folder.write(kMark, "1");
         }},
        // A run that failed late leaves its set without a database.
        {"a folder with a set without a database, where the user put one and their own summary",
         [](const ScratchFolder& folder) {
             commitSet(folder.path(), {{"results.vtu", "1"}, {"summary.json", "1"}});
             fs::remove(folder.path("summary.json"));
             folder.write(kMark, "another folder's");
         }},
    };
    for (const auto& [what, prepare] : folders) {
        const ScratchFolder folder;
        prepare(folder);
        folder.write("summary.json", "the user's");
        try {
            const OutputSet set(folder.path(), {"results.vtu", "summary.json", kMark}, kMark);
            ADD_FAILURE() << what << ": the user's file was taken";
        } catch (const host::BadInput& error) {
            EXPECT_THAT(error.what(), HasSubstr(folder.path("summary.json") +
                                                ": a file that this program did not write has that name"))
                << what;
        }
        EXPECT_EQ(folder.read("summary.json"), "the user's") << what;
    }

    // A run stopped while it took an earlier version's files into a set has left them in place, some of them in the
    // set as well, the database perhaps already a link: they are still the program's, and the next run takes them over.
    for (const bool isMarkLinked : {false, true}) {
        const ScratchFolder earlier;
        const std::vector<std::string> names{"results.vtu", kMark, "summary.json"};
        fs::create_directory(earlier.path(".tessara-1"));
        for (const std::string& name : names) {
            earlier.write(name, "an earlier version's");
            if (isMarkLinked || name == "results.vtu")
                fs::create_hard_link(earlier.path(name), earlier.path(".tessara-1/" + name));
        }
        fs::create_symlink(".tessara-1", earlier.path(".tessara-current"));
        if (isMarkLinked) {
            fs::remove(earlier.path(kMark));
            fs::create_symlink(".tessara-current/" + std::string(kMark), earlier.path(kMark));
        }
        commitSet(earlier.path(), {{"results.vtu", "1"}, {kMark, "1"}, {"summary.json", "1"}});
        EXPECT_EQ(visible(earlier),
                  (std::map<std::string, std::string>{{"results.vtu", "1"}, {kMark, "1"}, {"summary.json", "1"}}))
            << isMarkLinked;
        EXPECT_THAT(hidden(earlier), onlyTheCurrentSet());
    }
}

TEST(OutputSet, KeepsAFileOfTheUsersThatCameUnderAnOutputsNameWhileTheRunWentOn) {
    // A run can take hours, and its outputs are checked before the work: a file saved into the folder meanwhile under
    // an output's name, in place of its link or where the set had none, is the user's all the same.
    for (const std::string name : {"summary.json", "plot-2.png"}) {
        const ScratchFolder folder;
        commitSet(folder.path(), {{"results.vtu", "1"}, {"summary.json", "1"}});
        OutputSet set(folder.path(), {"results.vtu", "summary.json", "plot-2.png"}, kMark);
        for (const std::string output : {"results.vtu", "summary.json", "plot-2.png"})
            set.write(output, [](std::ostream& out) { out << "2"; });
        fs::remove(folder.path(name));
        folder.write(name, "the user's");
        try {
            set.commit();
            ADD_FAILURE() << name << ": the user's file was replaced";
        } catch (const host::Failure& error) {
            EXPECT_THAT(error.what(), HasSubstr(folder.path(name) + ": a file that this program did not write"));
        }
        std::map<std::string, std::string> earlier{{"results.vtu", "1"}, {"summary.json", "1"}};
        earlier[name] = "the user's";
        EXPECT_EQ(visible(folder), earlier) << name;
    }
}

TEST(OutputSet, TakesAnEarlierVersionsDatabaseAwayWithItsSetWhenTheNewSetHasNone) {
    // A run that fails late writes no database, so that the next starts afresh rather than from the earlier one.
    const ScratchFolder earlier;
    for (const std::string name : {"results.vtu", "summary.json", kMark})
        earlier.write(name, "an earlier version's");
    commitSet(earlier.path(), {{"results.vtu", "1"}, {"summary.json", "1"}});
    EXPECT_EQ(visible(earlier), (std::map<std::string, std::string>{{"results.vtu", "1"}, {"summary.json", "1"}}));
    commitSet(earlier.path(), {{"results.vtu", "2"}, {kMark, "2"}, {"summary.json", "2"}});
    EXPECT_EQ(visible(earlier),
              (std::map<std::string, std::string>{{"results.vtu", "2"}, {kMark, "2"}, {"summary.json", "2"}}));
    EXPECT_THAT(hidden(earlier), onlyTheCurrentSet());
}

TEST(OutputSet, RefusesBeforeAnyWorkASharedFolderWhereAnotherUsersSetStands) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can act as another user";
    const ScratchFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Folders that anyone may write to, but where only an entry's owner may replace it.
    const auto shared = [&](const std::string& name) {
        fs::create_directory(folder.path(name));
        fs::permissions(folder.path(name), fs::perms::all | fs::perms::sticky_bit);
        return fs::path(folder.path(name));
    };
    const fs::path theirs = shared("theirs"), empty = shared("empty");
    commitSet(theirs, {{"results.vtu", "theirs"}, {kMark, "theirs"}});
    const auto entries = [](const fs::path& into) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(into))
            names.insert(entry.path().filename());
        return names;
    };
    const auto before = entries(theirs);

    const auto commitAsAnotherUser = [](const fs::path& into) {
        return asAnotherUser<host::BadInput>(
            [&] {
                commitSet(into, {{"results.vtu", "mine"}, {kMark, "mine"}});
            },
            "belongs to another user");
    };
    EXPECT_EQ(commitAsAnotherUser(theirs), kRefusedToAnotherUser);
    EXPECT_EQ(entries(theirs), before);
    EXPECT_EQ(folder.read("theirs/results.vtu"), "theirs");
    EXPECT_EQ(commitAsAnotherUser(empty), kDoneAsAnotherUser);
    EXPECT_EQ(folder.read("empty/results.vtu"), "mine");
}

/// In a child process, mounts at `folder` a small file system of the child's own, unseen by the rest of the machine;
/// false when the child may not.
bool mountPrivateTmpfs(const std::string& folder, const char* options) {
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tessara-test", folder.c_str(), "tmpfs", 0, options) == 0;
}

/// Fills the file system of `folder` with empty files until no new name fits, then frees `free` of them.
void leaveRoomForNames(const std::string& folder, int free) {
    int file = 0;
    while (std::ofstream(folder + "/" + std::to_string(file)))
        ++file;
    for (int freed = 0; freed < free && file > 0; ++freed)
        fs::remove(folder + "/" + std::to_string(--file));
}

TEST(OutputSet, RefusesBeforeAnyWorkAFileSystemWithoutRoomForNewNamesAndSaysSo) {
    const ScratchFolder folder;
    fs::create_directory(folder.path("full"));
    constexpr int kRefused = 3, kCannotMount = 4;
    // A file system of the child's own, out of entries for new names as it still has room for bytes.
    const pid_t child = fork();
    if (child == 0) {
        const std::string full = folder.path("full");
        if (!mountPrivateTmpfs(full, "size=1m,nr_inodes=16"))
            _exit(kCannotMount);
        leaveRoomForNames(full, 0);
        try {
            const OutputSet set(full, {"results.vtu"}, kMark);
            _exit(0);
        } catch (const host::BadInput& error) {
            std::cerr << error.what() << '\n';
            _exit(std::string(error.what()).find("make room on its file system") != std::string::npos ? kRefused : 2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "a file system of the test's own needs the right to mount one";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kRefused) << status;
}

TEST(OutputSet, RefusesBeforeAnyWorkAFolderThatTakesNewNamesButLetsNoneGo) {
    const ScratchFolder folder;
    commitSet(folder.path(), {{"a", "old"}});
    // An append-only folder takes new entries but neither renames nor removes one, so no set could be switched in.
    const int descriptor = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(descriptor, 0);
    int flags = 0;
    const bool isRead = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    int appendOnly = flags | FS_APPEND_FL;
    const bool isMarked = isRead && ioctl(descriptor, FS_IOC_SETFLAGS, &appendOnly) == 0;
    if (!isMarked) {
        close(descriptor);
        GTEST_SKIP() << "marking a folder append-only needs the right to and a file system that keeps the mark";
    }
    std::string refusal;
    try {
        const OutputSet set(folder.path(), {"a"}, kMark);
    } catch (const host::BadInput& error) {
        refusal = error.what();
    }
    ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
    close(descriptor);
    EXPECT_THAT(refusal, HasSubstr("Operation not permitted"));
    EXPECT_EQ(visible(folder), (std::map<std::string, std::string>{{"a", "old"}}));
}

TEST(OutputSet, AFailedSwitchLeavesNoLinkToNothing) {
    const ScratchFolder folder;
    fs::create_directory(folder.path("disk"));
    constexpr int kSound = 3, kCannotMount = 4;
    // A file system of the child's own, out of entries for new names once the first links are made.
    const pid_t child = fork();
    if (child == 0) {
        const std::string disk = folder.path("disk");
        if (!mountPrivateTmpfs(disk, "size=1m,nr_inodes=64"))
            _exit(kCannotMount);
        const std::string fill = disk + "/fill";
        fs::create_directory(fill);
        const std::map<std::string, std::string> files{{"a", "new"}, {"b", "new"}, {"c", "new"}, {"d", "new"}};
        const auto failsToSwitch = [&](const fs::path& out) {
            OutputSet set(out, {"a", "b", "c", "d"}, kMark);
            for (const auto& [name, content] : files)
                set.write(name, [&](std::ostream& stream) { stream << content; });
            leaveRoomForNames(fill, 2);
            try {
                set.commit();
            } catch (const host::Failure&) {
                return true;
            }
            return false;
        };
        // A folder the run made goes again, and one with a set keeps that set alone.
        const bool isFirstSound = failsToSwitch(disk + "/first") && !fs::exists(disk + "/first");
        fs::remove_all(fill);
        fs::create_directory(fill);
        commitSet(disk + "/earlier", {{"a", "old"}});
        const bool isEarlierSound = failsToSwitch(disk + "/earlier");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(disk + "/earlier"))
            names.push_back(entry.path().filename());
        std::ranges::sort(names);
        std::ifstream kept(disk + "/earlier/a");
        const std::string old{std::istreambuf_iterator<char>(kept), {}};
        const bool isKept = names == std::vector<std::string>{".tessara-0", ".tessara-current", "a"} && old == "old";
        if (!isFirstSound || !isEarlierSound || !isKept) {
            for (const std::string& name : names)
                std::cerr << name << '\n';
            _exit(2);
        }
        _exit(kSound);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "a file system of the test's own needs the right to mount one";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kSound) << status;
}

TEST(OutputSet, TakesTheFolderForOneRunAndMakesItOnlyForAWholeSet) {
    const ScratchFolder parent;
    const fs::path folder = parent.path("out");
    {
        const OutputSet first(folder, {});
        try {
            const OutputSet second(folder, {});
            ADD_FAILURE() << "a second run took the folder";
        } catch (const host::BadInput& error) {
            EXPECT_THAT(error.what(), HasSubstr("another run is writing into " + folder.string()));
        }
    }
    EXPECT_FALSE(fs::exists(folder));
    fs::create_directory(folder);
    fs::create_directory(folder / "summary.json");
    EXPECT_THROW(OutputSet(folder, {"summary.json"}), host::BadInput);
    fs::create_directory(folder / ".tessara-current");
    EXPECT_THROW(OutputSet(folder, {}), host::BadInput);
    fs::remove(folder / ".tessara-current");

    // A folder so deep that a file of its set could not be opened is refused before any work, and is not made.
    fs::path deep = parent.path();
    while (deep.native().size() < PATH_MAX - 64)
        deep /= std::string(200, 'd');
    fs::create_directories(deep.parent_path());
    try {
        const OutputSet tooDeep(deep, {"summary.json", std::string(60, 'p') + ".png"});
        ADD_FAILURE() << "a folder too deep for its outputs was taken";
    } catch (const host::BadInput& error) {
        EXPECT_THAT(error.what(), HasSubstr("give -o a shorter one"));
    }
    EXPECT_FALSE(fs::exists(deep));
    EXPECT_NO_THROW(OutputSet(deep, {"summary.json"}));
}

/// The set of each generation: its number in every file, and names that come and go.
std::map<std::string, std::string> generation(int number) {
    std::map<std::string, std::string> files{{"results.vtu", std::to_string(number)},
                                             {"summary.json", std::to_string(number)}};
    if (number % 2 == 1)
        files["odd.png"] = std::to_string(number);
    if (number % 3 == 0)
        files["third.png"] = std::to_string(number);
    return files;
}

TEST(OutputSet, AKillAtAnyMomentLeavesTheEarlierSetOrTheNewOneWhole) {
    constexpr int kKills = 300;
    const ScratchFolder folder;
    folder.write("notes.txt", "the user's");
    std::minstd_rand random(19);
    int newest = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const std::string before = folder.read("summary.json");
        const pid_t child = fork();
        if (child == 0) {
            try {
                const std::string last = folder.read("summary.json");
                for (int number = last.empty() ? 1 : std::stoi(last) + 1;; ++number)
                    commitSet(folder.path(), generation(number));
            } catch (const std::exception& error) {
                std::cerr << "the writer failed: " << error.what() << '\n';
            }
            _exit(1);
        }
        // Once the writer is under way, however busy the machine, at a moment of its commits that no one chooses.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (folder.read("summary.json") == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        std::map<std::string, std::string> found = visible(folder);
        ASSERT_EQ(found["notes.txt"], "the user's");
        found.erase("notes.txt");
        // No outputs at all are the earlier set only before the first was committed.
        if (found.empty()) {
            ASSERT_EQ(newest, 0) << "the outputs went after kill " << kill;
            continue;
        }
        const int number = std::stoi(found["summary.json"]);
        ASSERT_EQ(found, generation(number)) << "after kill " << kill;
        newest = number;
    }
    // Every writer got through a set of its own at least; on a busy machine each may have got through no more.
    EXPECT_GE(newest, kKills);
    commitSet(folder.path(), generation(1));
    EXPECT_THAT(hidden(folder), onlyTheCurrentSet());
}

TEST(OutputSet, ALinkLeftNamingNoSetNeverShowsTheNewSetUnfinishedNorLosesIt) {
    const std::pair<const char*, std::function<void(const ScratchFolder&)>> folders[] = {
        {"a set taken away from under its links",
         [](const ScratchFolder& folder) {
             commitSet(folder.path(), generation(1));
             fs::remove_all(folder.path(fs::read_symlink(folder.path(".tessara-current"))));
         }},
        {"a new folder with only a link to the name a new set takes",
         [](const ScratchFolder& folder) { fs::create_symlink(".tessara-0", folder.path(".tessara-current")); }},
        {"a link to the name a new set takes, spelled another way",
         [](const ScratchFolder& folder) { fs::create_symlink("./.tessara-0/", folder.path(".tessara-current")); }},
        {"a link to a set that is not there, beside a leftover folder",
         [](const ScratchFolder& folder) {
             fs::create_directory(folder.path(".tessara-0"));
             fs::create_symlink(".tessara-3", folder.path(".tessara-current"));
             fs::create_symlink(".tessara-current/summary.json", folder.path("summary.json"));
         }},
        {"a link to a file under a set's name",
         [](const ScratchFolder& folder) {
             folder.write(".tessara-0", "not a set");
             fs::create_symlink(".tessara-0", folder.path(".tessara-current"));
         }},
    };
    for (const auto& [what, prepare] : folders) {
        const ScratchFolder folder;
        prepare(folder);
        const std::map<std::string, std::string> files = generation(2);
        std::vector<std::string> names;
        names.reserve(files.size());
        for (const auto& [name, content] : files)
            names.push_back(name);
        {
            OutputSet set(folder.path(), names, kMark);
            for (const auto& [name, content] : files)
                set.write(name, [&](std::ostream& out) { out << content; });
            // A kill now must leave the folder as it was, which showed no outputs.
            EXPECT_THAT(visible(folder), ::testing::IsEmpty()) << what;
            EXPECT_TRUE(set.current("summary.json").empty()) << what;
            set.commit();
        }
        EXPECT_EQ(visible(folder), files) << what;
        EXPECT_THAT(hidden(folder), onlyTheCurrentSet()) << what;
        commitSet(folder.path(), generation(3));
        EXPECT_EQ(visible(folder), generation(3)) << what;
        EXPECT_THAT(hidden(folder), onlyTheCurrentSet()) << what;
    }
}

} // namespace
} // namespace tessara::testing
