// The program in careless or hostile hands: damaged parts, Ctrl-C and kills at any moment, a full disk, a folder it
// may not write to. None loses an output that was there, none leaves a partial file, and each says what went wrong.

#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <pwd.h>
#include <random>
#include <regex>
#include <set>
#include <sys/resource.h>
#include <thread>

namespace tessara::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr int kStopped = 130, kKilled = 128 + SIGKILL;

/// What a user finds in a folder: each file that can be opened, with its bytes, and the folders in it only by name.
/// The program's hidden names are left out, as `ls` leaves them.
using Files = std::map<std::string, std::string>;

Files filesIn(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name.starts_with(".tessara-"))
            continue;
        if (entry.is_directory()) {
            files[name] = "a folder";
        } else if (entry.exists()) {
            std::ifstream file(entry.path(), std::ios::binary);
            files[name] = {std::istreambuf_iterator<char>(file), {}};
        }
    }
    return files;
}

/// The hidden names: the program's own, and whatever a stopped run left.
std::set<std::string> hiddenIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with('.'))
            names.insert(entry.path().filename());
    return names;
}

/// Puts back the folder as it was copied into `saved`, links and hidden names included.
void restore(const fs::path& folder, const fs::path& saved) {
    fs::remove_all(folder);
    fs::copy(saved, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

/// The same outputs, but for the time that each step of the run took, or with `anySteps` for the steps as well.
bool sameOutputs(const Files& files, const Files& reference, bool anySteps = false) {
    const auto withoutTimes = [anySteps](const std::string& summary) {
        nlohmann::json content = nlohmann::json::parse(summary, nullptr, false);
        if (anySteps && content.is_object())
            content.erase("steps");
        else if (content.contains("steps"))
            for (auto& step : content["steps"])
                step.erase("seconds");
        return content;
    };
    return std::ranges::equal(files, reference, [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return false;
        if (a.first == "summary.json")
            return withoutTimes(a.second) == withoutTimes(b.second);
        return a.first == "study.tsdb" || a.second == b.second; // A database holds the times it was made at.
    });
}

std::vector<std::string> namesOf(const Files& files) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    return names;
}

/// A bar 40 x 4 x 4 mm, held at one end and pressed at the other.
std::string studyText(double pressure) {
    return "part = \"part.step\"\nunits = \"mm\"\n\n[material]\nelastic_modulus = 210000.0\npoisson_ratio = 0.3\n\n"
           "[mesh]\naccuracy = 0.0\n\n[[support]]\ntype = \"fixed\"\nfaces = [[0, 2, 2]]\n\n[[load]]\n"
           "type = \"pressure\"\nfaces = [[40, 2, 2]]\nvalue = " +
           std::to_string(pressure) +
           "\n\n[[result]]\ntype = \"equivalent_stress\"\n\n[[result]]\ntype = \"deformation\"\n";
}

class HostileUse : public ::testing::Test {
protected:
    void SetUp() override {
        box(40, 4, 4).writeStep(folder.path("part.step"));
        folder.write("study.toml", studyText(-100));
    }

    int run(const std::vector<std::string>& arguments, const std::function<void()>& beforeStart = {}) const {
        return exitCodeOf(startProgram(arguments, folder.path(), streams, beforeStart));
    }
    /// Runs the command and sends the signal after the delay; answers the exit code.
    int signalled(const std::vector<std::string>& arguments, int signal, std::chrono::duration<double> delay) const {
        const pid_t child = startProgram(arguments, folder.path(), streams);
        std::this_thread::sleep_for(delay);
        kill(child, signal);
        return exitCodeOf(child);
    }
    std::string err() const { return streams.read("err"); }

    /// Writes "out" with the study as it is, then changes the load. Answers the earlier outputs, and the later ones
    /// with the time they take to be brought up to date.
    struct Outputs {
        Files earlier, later;
        std::chrono::duration<double> update;
    };
    Outputs earlierAndLaterOutputs() const {
        EXPECT_EQ(run({"run", "study.toml", "-o", "out"}), 0) << err();
        Outputs outputs{filesIn(folder.path("out")), {}, {}};
        fs::copy(folder.path("out"), saved(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        folder.write("study.toml", studyText(-200));
        // The quicker of two updates: on a busy machine one of them may take far longer than the runs that follow,
        // and the moments spread over it would then all fall after the switch.
        outputs.update = std::chrono::duration<double>::max();
        for (int trial = 0; trial < 2; ++trial) {
            restoreEarlier();
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(run({"run", "study.toml", "-o", "out"}), 0) << err();
            outputs.update =
                std::min<std::chrono::duration<double>>(outputs.update, std::chrono::steady_clock::now() - start);
        }
        outputs.later = filesIn(folder.path("out"));
        restoreEarlier();
        return outputs;
    }
    std::string saved() const { return streams.path("earlier"); }
    void restoreEarlier() const { restore(folder.path("out"), saved()); }

    const ScratchFolder folder, streams;
};

std::string replaceFirst(const std::string& text, const char* pattern, const char* replacement) {
    return std::regex_replace(text, std::regex(pattern), replacement, std::regex_constants::format_first_only);
}

TEST_F(HostileUse, DamagedPartsAreBadInputInOneLineFromEveryCommand) {
    const std::string sound = folder.read("part.step");
    ASSERT_EQ(run({"info", "part.step"}), 0);
    const std::string soundInfo = streams.read("out");
    const std::string onlyAPoint =
        "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
        "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\n"
        "DATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n";

    struct Damage {
        std::string name;
        std::optional<std::string> bytes; ///< None for no file at all.
        bool mayStayReadable = false;     ///< Then it must read as the sound part.
    };
    std::vector<Damage> cases{
        {"missing", std::nullopt},
        {"empty", ""},
        {"not STEP", "solid bar\nendsolid bar\n"},
        {"no solid", onlyAPoint},
        {"open shell", replaceFirst(sound, R"((CLOSED_SHELL\('',\()#\d+,)", "$1")},
    };
    constexpr int kCuts = 9;
    const std::size_t data = sound.find("DATA;");
    for (int cut = 1; cut < kCuts; ++cut) {
        const std::size_t at = data + (sound.size() - data) * std::size_t(cut) / kCuts;
        cases.push_back({"cut at " + std::to_string(at), sound.substr(0, at)});
        cases.push_back({"cut at " + std::to_string(at) + ", closed again",
                         sound.substr(0, at) + "\nENDSEC;\nEND-ISO-10303-21;\n"});
    }
    std::mt19937 random(3);
    constexpr std::size_t kGarbage = 24;
    for (int spot = 0; spot < 8; ++spot) {
        std::string garbled = sound;
        const std::size_t at = data + random() % (sound.size() - data - kGarbage);
        for (std::size_t i = 0; i < kGarbage; ++i)
            garbled[at + i] = char(random());
        cases.push_back({"garbage at " + std::to_string(at), garbled, true});
    }

    int refused = 0;
    for (const Damage& damage : cases) {
        fs::remove(folder.path("part.step"));
        if (damage.bytes)
            folder.write("part.step", *damage.bytes);
        const int info = run({"info", "part.step"});
        if (damage.mayStayReadable && info == 0) {
            EXPECT_EQ(streams.read("out"), soundInfo) << damage.name;
            continue;
        }
        ++refused;
        EXPECT_EQ(info, 2) << damage.name;
        for (const std::vector<std::string>& command : {std::vector<std::string>{"info", "part.step"},
                                                        {"mesh", "part.step", "-o", "m.vtu"},
                                                        {"run", "study.toml", "-o", "out"}}) {
            EXPECT_EQ(run(command), 2) << damage.name << ": " << command[0];
            const std::string start =
                command[0] == "run" ? "tessara: study.toml:1: part: part.step: " : "tessara: part.step";
            EXPECT_THAT(err(), StartsWith(start)) << damage.name << ": " << command[0];
            EXPECT_EQ(std::ranges::count(err(), '\n'), 1) << damage.name << ": " << command[0] << ": " << err();
            EXPECT_EQ(streams.read("out"), "") << damage.name;
        }
        EXPECT_FALSE(fs::exists(folder.path("m.vtu")) || fs::exists(folder.path("out"))) << damage.name;
    }
    EXPECT_GT(refused, int(cases.size()) - 4);
}

TEST_F(HostileUse, CtrlCAtAnyMomentKeepsTheEarlierOutputsOrGivesAllTheNewOnes) {
    const Outputs outputs = earlierAndLaterOutputs();
    constexpr int kMoments = 12;
    std::map<int, int> outcomes;
    for (int moment = 0; moment <= kMoments; ++moment) {
        const int code = signalled({"run", "study.toml", "-o", "out"}, SIGINT, outputs.update * moment / kMoments);
        ++outcomes[code];
        const Files now = filesIn(folder.path("out"));
        if (code == kStopped) {
            // Before the program can catch it, Ctrl-C ends the program as it ends any other.
            EXPECT_THAT(err(), AnyOf(IsEmpty(), EndsWith("tessara: stopped\n"))) << moment;
            EXPECT_TRUE(now == outputs.earlier) << moment << ": " << ::testing::PrintToString(namesOf(now));
        } else {
            EXPECT_EQ(code, 0) << moment << ": " << err();
            EXPECT_EQ(namesOf(now), namesOf(outputs.later)) << moment;
            EXPECT_EQ(now.at("results.vtu"), outputs.later.at("results.vtu")) << moment;
        }
        restoreEarlier();
    }
    // Most moments fall before the end, however busy the machine.
    EXPECT_GT(outcomes[kStopped], kMoments / 4);

    // The mesh, with its earlier file.
    holedBlock(10, 10, 10, 2).writeStep(folder.path("part.step"));
    ASSERT_EQ(run({"mesh", "part.step", "-o", "m.vtu", "--accuracy", "0"}), 0) << err();
    const std::string earlierMesh = folder.read("m.vtu");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run({"mesh", "part.step", "-o", "fine.vtu", "--accuracy", "1.5"}), 0) << err();
    const std::chrono::duration<double> meshing = std::chrono::steady_clock::now() - start;
    for (int moment = 0; moment <= kMoments; ++moment) {
        const int code =
            signalled({"mesh", "part.step", "-o", "m.vtu", "--accuracy", "1.5"}, SIGINT, meshing * moment / kMoments);
        if (code == kStopped) {
            EXPECT_EQ(folder.read("m.vtu"), earlierMesh) << moment;
        } else {
            EXPECT_EQ(code, 0) << moment << ": " << err();
            EXPECT_EQ(folder.read("m.vtu"), folder.read("fine.vtu")) << moment;
            folder.write("m.vtu", earlierMesh);
        }
        EXPECT_EQ(namesOf(filesIn(folder.path())),
                  (std::vector<std::string>{"fine.vtu", "m.vtu", "out", "part.step", "study.toml"}))
            << moment;
    }
}

TEST_F(HostileUse, AKillOrAStopAtAnyMomentLeavesTheWholeSetOldOrNewAndTheNextRunClearsWhatWasLeft) {
    const Outputs outputs = earlierAndLaterOutputs();
    constexpr int kMoments = 12;
    struct Ending {
        const char* name;
        int signal;
        int times; ///< A second Ctrl-C ends the program at once, wherever it is.
        int code;
    };
    for (const Ending& ending : {Ending{"SIGKILL", SIGKILL, 1, kKilled}, Ending{"SIGTERM", SIGTERM, 1, kStopped},
                                 Ending{"Ctrl-C twice", SIGINT, 2, kStopped}}) {
        std::map<std::string, int> outcomes;
        for (int moment = 0; moment <= kMoments; ++moment) {
            const pid_t child = startProgram({"run", "study.toml", "-o", "out"}, folder.path(), streams);
            std::this_thread::sleep_for(outputs.update * (moment + 0.5) / kMoments);
            for (int time = 0; time < ending.times; ++time)
                kill(child, ending.signal);
            const int code = exitCodeOf(child);
            const Files now = filesIn(folder.path("out"));
            const bool isEarlier = now == outputs.earlier, isLater = sameOutputs(now, outputs.later);
            ++outcomes[isEarlier ? "old" : isLater ? "new" : "mixed"];
            EXPECT_TRUE(isEarlier || isLater)
                << ending.name << " at " << moment << ": " << ::testing::PrintToString(namesOf(now));
            // Before the program can catch it, a signal ends the program as it ends any other.
            EXPECT_TRUE(code == ending.code || (code == 0 && isLater) || (code == 128 + ending.signal && isEarlier))
                << ending.name << " at " << moment << ": " << code;
            // Whatever was left, the next run finds a sound folder and leaves only its own set.
            if (moment % 4 == 0) {
                EXPECT_EQ(run({"run", "study.toml", "-o", "out"}), 0) << err();
                EXPECT_THAT(err(), Not(HasSubstr("cannot read"))) << ending.name << " at " << moment;
                EXPECT_TRUE(sameOutputs(filesIn(folder.path("out")), outputs.later, true))
                    << ending.name << " at " << moment;
                EXPECT_EQ(hiddenIn(folder.path("out")).size(), 2U)
                    << ::testing::PrintToString(hiddenIn(folder.path("out")));
            }
            restoreEarlier();
        }
        EXPECT_GT(outcomes["old"], kMoments / 4) << ending.name;
    }
}

TEST_F(HostileUse, AFullDiskOrAFolderItMayNotWriteKeepsTheEarlierOutputs) {
    const Outputs outputs = earlierAndLaterOutputs();
    ASSERT_EQ(run({"mesh", "part.step", "-o", "m.vtu"}), 0);
    const std::string earlierMesh = folder.read("m.vtu");

    // A limit on the size of files fails a write as a full disk does.
    const auto smallDisk = [] {
        const rlimit room{20'000, 20'000};
        setrlimit(RLIMIT_FSIZE, &room);
    };
    for (const char* output : {"out", "new"}) {
        EXPECT_EQ(run({"run", "study.toml", "-o", output}, smallDisk), 1) << output;
        EXPECT_THAT(err(), HasSubstr("tessara: cannot write " + std::string(output) + "/")) << output;
        EXPECT_THAT(err(), EndsWith(": File too large\n"));
    }
    EXPECT_TRUE(filesIn(folder.path("out")) == outputs.earlier);
    EXPECT_FALSE(fs::exists(folder.path("new"))) << "a folder made for outputs that never came";
    EXPECT_EQ(run({"mesh", "part.step", "-o", "m.vtu", "--accuracy", "1"}, smallDisk), 1);
    EXPECT_EQ(folder.read("m.vtu"), earlierMesh);

    // The superuser may write anywhere, so the program then runs as nobody.
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0 && !nobody)
        GTEST_SKIP() << "no user who may not write the folder";
    const auto asNobody = [nobody] {
        if (geteuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(126);
    };
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder.path("out"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"run", "study.toml", "-o", "out"}, {"mesh", "part.step", "-o", "out/m.vtu"}}) {
        EXPECT_EQ(run(command, asNobody), 2) << command[0];
        EXPECT_THAT(err(),
                    AllOf(StartsWith("tessara: cannot write out/"),
                          EndsWith(": Permission denied; choose a folder that exists and that you may write to\n")))
            << command[0];
    }
    fs::permissions(folder.path("out"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(filesIn(folder.path("out")) == outputs.earlier);
}

TEST_F(HostileUse, AnOutputNameThatCannotBeMadeIsRefusedBeforeAnyWork) {
    const std::string tooLong(300, 'n');
    const struct {
        std::vector<std::string> command;
        const char* advice;
    } cases[] = {
        {{"run", "study.toml", "-o", "missing/out"}, "; choose a folder that exists and that you may write to\n"},
        {{"run", "study.toml", "-o", tooLong}, ": File name too long; give -o a shorter name\n"},
        {{"mesh", "part.step", "-o", "missing/m.vtu"}, "; choose a folder that exists and that you may write to\n"},
        {{"mesh", "part.step", "-o", tooLong + ".vtu"}, ": File name too long; give -o a shorter name\n"},
    };
    for (const auto& [command, advice] : cases) {
        EXPECT_EQ(run(command), 2) << command[3];
        EXPECT_THAT(err(), AllOf(StartsWith("tessara: cannot write "), EndsWith(advice))) << command[3];
        EXPECT_THAT(err(), Not(HasSubstr("meshing"))) << command[3];
    }
}

} // namespace
} // namespace tessara::testing
