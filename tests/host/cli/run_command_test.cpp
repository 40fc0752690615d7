// `tessara run`, run as a user runs it.

#include "host/cli/command_line.h"
#include "host/cli/database_envelope.h"
#include "host/cli/interrupt.h"
#include "host/cli/study_units.h"
#include "tests/support/allocation/failing_allocator.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <climits>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <ranges>
#include <set>
#include <streambuf>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessara::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

/// A cantilever 40 x 4 x 4 mm, held at x = 0, pulled by its own weight and by a force at its free end.
struct Cantilever {
    std::string units = "mm";
    double modulus = 210000, density = 7.85e-6, gravity = -9810, force = -100, length = 1;
    std::string accuracy = "accuracy = 0.0";

    /// The same physical study in other units, converted by the engine's own table.
    static Cantilever in(const std::string& units) {
        const std::int32_t system = units == "in" ? unit_system::kInch : unit_system::kMetre;
        const host::StudyUnits millimetres(unit_system::kMillimetre);
        Cantilever study;
        study.units = units;
        study.modulus = millimetres.toSystem(system, Quantity::Stress, study.modulus);
        study.density = millimetres.toSystem(system, Quantity::Density, study.density);
        study.gravity = millimetres.toSystem(system, Quantity::Acceleration, study.gravity);
        study.force = millimetres.toSystem(system, Quantity::Force, study.force);
        study.length = millimetres.toSystem(system, Quantity::Length, 1.0);
        return study;
    }

    std::string text() const {
        std::ostringstream out;
        out.precision(17);
        const auto point = [&](double x, double y, double z) {
            std::ostringstream p;
            p.precision(17);
            p << '[' << x * length << ", " << y * length << ", " << z * length << ']';
            return p.str();
        };
        out << "part = \"part.step\"\nunits = \"" << units << "\"\n\n[material]\nelastic_modulus = " << modulus
            << "\npoisson_ratio = 0.3\ndensity = " << density << "\n\n[mesh]\n"
            << accuracy << "\n\n[environment]\ngravity = [0, 0, " << gravity
            << "]\n\n[[support]]\ntype = \"fixed\"\nfaces = [" << point(0, 2, 2)
            << "]\n\n[[load]]\ntype = \"force\"\nfaces = [" << point(40, 2, 2) << "]\nvalue = [0, 0, " << force
            << "]\n\n[[result]]\ntype = \"stress_xx\"\n\n[[result]]\ntype = \"deformation_z\"\n\n[[result]]\n"
               "type = \"mode\"\nname = \"first\"\nmode = 1\n\n[[plot]]\nresult = \"stress_xx\"\ndisplay = "
               "\"cut\"\npoint = "
            << point(20, 2, 2) << "\nnormal = [0, 1, 0]\n";
        return out.str();
    }
};

class RunCommand : public ::testing::Test {
protected:
    void SetUp() override { box(40, 4, 4).writeStep(folder.path("part.step")); }

    /// Starts the program in the folder, on its study.toml.
    pid_t start(const std::string& output) const {
        return startProgram({"run", "study.toml", "-o", output}, folder.path(), streams);
    }
    /// Unlike the shared helper's, a process ended by a signal gives -1: the program must end by itself.
    static int exitCodeOf(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int run(const std::string& study, const std::string& output = "out") const {
        folder.write("study.toml", study);
        return exitCodeOf(start(output));
    }

    nlohmann::json summary(const std::string& output = "out") const {
        return nlohmann::json::parse(folder.read(output + "/summary.json"));
    }
    std::vector<std::string> stepsOf(const std::string& output = "out") const {
        std::vector<std::string> names;
        const nlohmann::json content = summary(output);
        for (const auto& step : content["steps"])
            names.push_back(step["name"]);
        return names;
    }
    std::set<std::string> files(const std::string& output = "out") const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path(output)))
            if (!entry.path().filename().string().starts_with('.'))
                names.insert(entry.path().filename());
        return names;
    }

    const ScratchFolder folder, streams;
};

TEST_F(RunCommand, WritesEveryOutputAndTheSameAnswerInInchesAsInMillimetres) {
    ASSERT_EQ(run(Cantilever().text(), "mm"), 0) << streams.read("err");
    EXPECT_THAT(files("mm"), ElementsAre("deformation_z.png", "first.png", "plot-1.png", "results.vtu", "stress_xx.png",
                                         "study.tsdb", "summary.json"));
    EXPECT_THAT(streams.read("out"), AllOf(HasSubstr("stress_xx  min "), HasSubstr(" Hz\n")));
    const nlohmann::json mm = summary("mm");
    EXPECT_EQ(mm["units"], "mm");
    EXPECT_EQ(mm["results"]["stress_xx"]["unit"], "MPa");
    EXPECT_EQ(mm["results"]["deformation_z"]["unit"], "mm");
    EXPECT_THAT(stepsOf("mm"), ElementsAre("mesh", "loads", "solve", "post"));
    EXPECT_GT(mm["results"]["first"]["frequency"].get<double>(), 0);

    for (const std::string units : {"in", "m"}) {
        ASSERT_EQ(run(Cantilever::in(units).text(), units), 0) << streams.read("err");
        const nlohmann::json other = summary(units);
        const host::StudyUnits back(units == "in" ? unit_system::kInch : unit_system::kMetre);
        EXPECT_EQ(other["mesh"], mm["mesh"]) << units;
        EXPECT_EQ(other["results"]["stress_xx"]["unit"], units == "in" ? "psi" : "Pa");
        for (const char* end : {"min", "max"}) {
            const double stress = other["results"]["stress_xx"][end];
            const double deflection = other["results"]["deformation_z"][end];
            EXPECT_NEAR(back.toSystem(unit_system::kMillimetre, Quantity::Stress, stress),
                        mm["results"]["stress_xx"][end].get<double>(), 1e-6 * 100)
                << units << ' ' << end;
            EXPECT_NEAR(back.toSystem(unit_system::kMillimetre, Quantity::Length, deflection),
                        mm["results"]["deformation_z"][end].get<double>(), 1e-6 * 0.1)
                << units << ' ' << end;
        }
        EXPECT_NEAR(other["results"]["first"]["frequency"].get<double>(),
                    mm["results"]["first"]["frequency"].get<double>(),
                    1e-6 * mm["results"]["first"]["frequency"].get<double>())
            << units;
    }
}

TEST_F(RunCommand, ReusesItsDatabaseWhenOnlyALoadChangesAndMatchesAFreshRun) {
    Cantilever study;
    ASSERT_EQ(run(study.text()), 0) << streams.read("err");
    study.force = -250;
    ASSERT_EQ(run(study.text()), 0) << streams.read("err");
    EXPECT_THAT(stepsOf(), ElementsAre("loads", "solve", "post"));
    ASSERT_EQ(run(study.text(), "fresh"), 0) << streams.read("err");
    EXPECT_EQ(summary()["results"], summary("fresh")["results"]);
    EXPECT_TRUE(folder.read("out/results.vtu") == folder.read("fresh/results.vtu"));

    // Nothing changed: the results come again without a solution.
    ASSERT_EQ(run(study.text()), 0) << streams.read("err");
    EXPECT_THAT(stepsOf(), Not(::testing::Contains("solve")));
    EXPECT_EQ(summary()["results"], summary("fresh")["results"]);

    // The units are the program's record, and a damaged database cannot be read: both start afresh.
    ASSERT_EQ(run(Cantilever::in("in").text()), 0) << streams.read("err");
    EXPECT_THAT(streams.read("err"),
                HasSubstr("the units, the settings or whether a static result refines the mesh differ"));
    EXPECT_THAT(stepsOf(), ElementsAre("mesh", "loads", "solve", "post"));
    folder.write("out/study.tsdb", "damaged");
    ASSERT_EQ(run(study.text()), 0) << streams.read("err");
    EXPECT_THAT(streams.read("err"), HasSubstr("cannot read out/study.tsdb: it is damaged"));
    EXPECT_EQ(summary()["results"], summary("fresh")["results"]);

    // A result no longer asked for takes its picture along.
    std::string fewer = study.text();
    fewer.erase(fewer.find("\n[[result]]\ntype = \"mode\""));
    ASSERT_EQ(run(fewer), 0) << streams.read("err");
    EXPECT_THAT(files(), ElementsAre("deformation_z.png", "results.vtu", "stress_xx.png", "study.tsdb",
                                     "study.tsdb.damaged", "summary.json"));
    EXPECT_EQ(summary()["mesh"]["nodes"], summary("fresh")["mesh"]["nodes"]);
}

TEST_F(RunCommand, AStudyLeftWithAModeAloneGivesWhatAFreshRunGives) {
    // The error estimate belongs to the static solve: a study left with a mode alone has none, whatever the folder
    // held.
    const std::string both = Cantilever().text();
    std::string modeAlone = both;
    modeAlone.erase(modeAlone.find("\n[[plot]]"));
    modeAlone.erase(modeAlone.find("[[result]]\ntype = \"stress_xx\""),
                    modeAlone.find("[[result]]\ntype = \"mode\"") - modeAlone.find("[[result]]\ntype = \"stress_xx\""));
    ASSERT_EQ(run(both), 0) << streams.read("err");
    ASSERT_TRUE(summary()["error_percent"].is_number());
    ASSERT_EQ(run(modeAlone), 0) << streams.read("err");
    EXPECT_THAT(streams.read("out"), Not(HasSubstr("error ")));
    ASSERT_EQ(run(modeAlone, "fresh"), 0) << streams.read("err");
    EXPECT_TRUE(summary("fresh")["error_percent"].is_null());
    EXPECT_EQ(summary()["error_percent"], summary("fresh")["error_percent"]);
    EXPECT_EQ(summary()["results"], summary("fresh")["results"]);

    // A mode is not refined: once the static results that refined the mesh go, the mode is that of a fresh run.
    Cantilever adaptive;
    adaptive.accuracy.clear();
    std::string adaptiveModeAlone = adaptive.text();
    adaptiveModeAlone.erase(adaptiveModeAlone.find("\n[[plot]]"));
    adaptiveModeAlone.erase(adaptiveModeAlone.find("[[result]]\ntype = \"stress_xx\""),
                            adaptiveModeAlone.find("[[result]]\ntype = \"mode\"") -
                                adaptiveModeAlone.find("[[result]]\ntype = \"stress_xx\""));
    ASSERT_EQ(run(adaptive.text(), "adaptive"), 0) << streams.read("err");
    ASSERT_THAT(stepsOf("adaptive"), ::testing::Contains("refine"));
    ASSERT_EQ(run(adaptiveModeAlone, "adaptive"), 0) << streams.read("err");
    ASSERT_EQ(run(adaptiveModeAlone, "fresh-adaptive"), 0) << streams.read("err");
    EXPECT_EQ(summary("adaptive")["mesh"], summary("fresh-adaptive")["mesh"]);
    EXPECT_EQ(summary("adaptive")["results"], summary("fresh-adaptive")["results"]);
    EXPECT_TRUE(folder.read("adaptive/results.vtu") == folder.read("fresh-adaptive/results.vtu"));
}

/// The outputs as a user reads them, but for the time each step took, which no two runs share.
/// Holds a run to the address space that a machine's memory gives, where no sanitizer reserves more than that.
void limitAddressSpace() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    constexpr rlim_t kRoom = rlim_t{6} << 30U;
    const rlimit room{kRoom, kRoom};
    setrlimit(RLIMIT_AS, &room);
#endif
}

std::map<std::string, std::string> outputsOf(const ScratchFolder& folder, const std::string& output) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(output))) {
        const std::string name = entry.path().filename();
        // A database holds the times that it was made at.
        if (name.starts_with('.') || name.starts_with("study.tsdb"))
            continue;
        std::string bytes = folder.read((std::filesystem::path(output) / name).string());
        if (name == "summary.json") {
            nlohmann::json summary = nlohmann::json::parse(bytes);
            for (auto& step : summary["steps"])
                step.erase("seconds");
            bytes = summary.dump();
        }
        found[name] = bytes;
    }
    return found;
}

TEST_F(RunCommand, SetsADamagedDatabaseAsideAndGivesWhatAFreshRunGives) {
    const Cantilever study;
    ASSERT_EQ(run(study.text(), "fresh"), 0) << streams.read("err");
    const auto fresh = outputsOf(folder, "fresh");
    ASSERT_EQ(run(study.text()), 0) << streams.read("err");
    const std::string sound = folder.read("out/study.tsdb");

    // Single flipped bits anywhere, the trailer included, and cuts; TESSARA_DAMAGE_CASES asks for more of both.
    const char* asked = std::getenv("TESSARA_DAMAGE_CASES");
    const int cases = asked ? std::atoi(asked) : 10;
    std::minstd_rand random(7);
    for (int damage = 0; damage < cases; ++damage) {
        std::string bytes = sound;
        std::string what;
        if (damage % 5 != 4) {
            const std::size_t bit = damage == 0 ? 8 * sound.size() - 1 : random() % (8 * sound.size());
            bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
            what = "bit " + std::to_string(bit);
        } else {
            bytes.resize(random() % sound.size());
            what = "cut to " + std::to_string(bytes.size());
        }
        folder.write("out/study.tsdb", bytes);
        ASSERT_EQ(run(study.text()), 0) << what << ": " << streams.read("err");
        // Each damaged database is kept beside those kept before.
        const std::string kept = "out/study.tsdb.damaged" + (damage == 0 ? "" : "-" + std::to_string(damage + 1));
        EXPECT_THAT(streams.read("err"), HasSubstr("it is kept as " + kept + ",")) << what;
        EXPECT_TRUE(folder.read(kept) == bytes) << what;
        EXPECT_TRUE(outputsOf(folder, "out") == fresh) << what;
    }
    if (cases > 1) {
        EXPECT_TRUE(folder.read("out/study.tsdb.damaged") != folder.read("out/study.tsdb.damaged-2"));
    }
    // What stands in the set in the database's place may be no file at all: a pipe would stall the run, a device feed
    // it without end.
    const auto replaceDatabase = [&](const std::function<void(const std::filesystem::path&)>& make) {
        const std::filesystem::path inSet = std::filesystem::canonical(folder.path("out/study.tsdb"));
        std::filesystem::remove(inSet);
        make(inSet);
    };
    const std::pair<const char*, std::function<void(const std::filesystem::path&)>> strangers[] = {
        {"a folder", [](const auto& place) { std::filesystem::create_directory(place); }},
        {"a pipe", [](const auto& place) { mkfifo(place.c_str(), 0600); }},
        {"a device", [](const auto& place) { std::filesystem::create_symlink("/dev/zero", place); }},
    };
    for (const auto& [what, make] : strangers) {
        replaceDatabase(make);
        ASSERT_EQ(run(study.text()), 0) << what << ": " << streams.read("err");
        EXPECT_THAT(streams.read("err"),
                    HasSubstr("cannot read out/study.tsdb: it is not a file; the run starts afresh"))
            << what;
        EXPECT_TRUE(outputsOf(folder, "out") == fresh) << what;
    }
    // Bytes run onto the end of a database, a terabyte of them here, are seen by its size alone: reading it all would
    // take more memory than the machine has, and block the folder.
    replaceDatabase([&](const auto& place) {
        std::ofstream(place, std::ios::binary) << sound;
        std::filesystem::resize_file(place, sound.size() + (std::uintmax_t(1) << 40U));
    });
    ASSERT_EQ(exitCodeOf(startProgram({"run", "study.toml", "-o", "out"}, folder.path(), streams, limitAddressSpace)),
              0)
        << streams.read("err");
    EXPECT_THAT(streams.read("err"), HasSubstr("it is kept as out/study.tsdb.damaged"));
    EXPECT_TRUE(outputsOf(folder, "out") == fresh);
    // A folder of the user's where the damaged database would be kept stays as it is, and blocks no run.
    std::filesystem::remove(folder.path("out/study.tsdb.damaged"));
    folder.write("out/study.tsdb.damaged/mine", "mine");
    folder.write("out/study.tsdb", "damaged");
    ASSERT_EQ(run(study.text()), 0) << streams.read("err");
    EXPECT_THAT(streams.read("err"), HasSubstr("it is damaged, cut short or of another version; it is kept as "
                                               "out/study.tsdb.damaged-"));
    EXPECT_EQ(folder.read("out/study.tsdb.damaged/mine"), "mine");
    EXPECT_TRUE(outputsOf(folder, "out") == fresh);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path("out")))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".partial")) << entry.path();
    // The database the run wrote in place of the damaged one serves the next run.
    ASSERT_EQ(run(study.text()), 0) << streams.read("err");
    EXPECT_THAT(streams.read("err"), Not(HasSubstr("cannot read")));
    EXPECT_THAT(stepsOf(), Not(::testing::Contains("solve")));
}

/// The progress of a run, passed on to a file. Each time that the line `second` follows the line `first`, `act` hears
/// how many times it has. The mesher reads the mesh straight after a solve only to refine it, so that is where a
/// refinement shows first; the loads are placed straight before each solve.
class StepWatch : public std::streambuf {
public:
    StepWatch(const std::string& file, std::string first, std::string second, std::function<void(int)> act)
        : file_(file), first_(std::move(first)), second_(std::move(second)), act_(std::move(act)) {}

private:
    int overflow(int character) override {
        if (character == traits_type::eof())
            return traits_type::not_eof(character);
        if (!file_.put(char(character)))
            return traits_type::eof();
        if (character != '\n') {
            line_ += char(character);
        } else {
            if (previous_ == first_ && line_ == second_)
                act_(++seen_);
            previous_ = std::exchange(line_, {});
        }
        return character;
    }
    int sync() override { return file_.flush() ? 0 : -1; }

    std::ofstream file_;
    const std::string first_, second_;
    const std::function<void(int)> act_;
    int seen_ = 0;
    std::string line_, previous_;
};

TEST_F(RunCommand, ADatabaseMadeByHandSteersNothingThatTheStudyDoesNotSet) {
    // A variable that the engine does not read, whose name a hand then turns into one that it does, in the database
    // but not in the record of the study's settings, under a seal made anew.
    Cantilever study;
    const std::string settings = "\n[settings]\n\"tsmesh slidex\" = \"-1\"\n";
    ASSERT_EQ(run(study.text() + settings), 0) << streams.read("err");
    const std::string sealed = folder.read("out/study.tsdb");
    std::string stream(host::unsealDatabase(sealed).value());
    stream.replace(stream.find("tsmesh slidex"), std::string("tsmesh slider").size(), "tsmesh slider");
    folder.write("out/study.tsdb", host::sealDatabase(stream));

    // A finer mesh asked for is then made as a fresh run makes it, not at the coarsest accuracy.
    study.accuracy = "accuracy = 0.5";
    ASSERT_EQ(run(study.text() + settings, "fresh"), 0) << streams.read("err");
    ASSERT_EQ(run(study.text() + settings), 0) << streams.read("err");
    EXPECT_THAT(stepsOf(), ::testing::Contains("mesh"));
    EXPECT_EQ(summary()["mesh"], summary("fresh")["mesh"]);
    EXPECT_TRUE(outputsOf(folder, "out") == outputsOf(folder, "fresh"));
}

/// A study refined where its error is, at most `loops` times.
std::string adaptiveStudy(int loops) {
    return "part = \"part.step\"\nunits = \"mm\"\n\n[material]\nelastic_modulus = 210000.0\npoisson_ratio = 0.3\n\n"
           "[settings]\nADAPTIVE_LOOPS = \"" +
           std::to_string(loops) +
           "\"\n\n[[support]]\ntype = \"fixed\"\nfaces = [1]\n\n[[load]]\ntype = \"pressure\"\nfaces = [2]\n"
           "value = 1.0\n\n[[result]]\ntype = \"equivalent_stress\"\n";
}

/// Runs the program into "out" in a child of the test, whose progress a StepWatch of the lines `first` and `second`
/// follows: memory runs out there, or Ctrl-C comes, a failure that any part can meet and no improvement of the mesher
/// takes away.
class LateFailure : public RunCommand {
protected:
    int runWatched(const std::string& study, const std::string& first, const std::string& second,
                   const std::function<void(int)>& act) const {
        folder.write("study.toml", study);
        const pid_t child = fork();
        if (child == 0) {
            int code = 127;
            if (chdir(folder.path().c_str()) == 0) {
                host::catchInterrupts();
                std::ofstream out(streams.path("out"));
                StepWatch progress(streams.path("err"), first, second, act);
                std::ostream err(&progress);
                code = int(host::runCommandLine({"run", "study.toml", "-o", "out"}, out, err));
                out.close();
                err.flush();
            }
            _exit(code);
        }
        return exitCodeOf(child);
    }
    /// Runs the study with memory running out once, after `allocations` more, at the given time that `second`
    /// follows `first`.
    int runOutOfMemory(const std::string& study, const std::string& first, const std::string& second, int time,
                       long allocations) const {
        return runWatched(study, first, second, [=](int seen) {
            if (seen == time)
                failAllocationAfter(allocations);
        });
    }

    /// Whether "out" holds the results of the run into `other`, as its own.
    void expectResultsOf(const std::string& other, const std::string& what) const {
        EXPECT_THAT(streams.read("out"), HasSubstr("equivalent_stress  min ")) << what;
        // Without its database the next run starts afresh and meets the same failure, rather than giving these results
        // without a word.
        EXPECT_THAT(files(), ElementsAre("equivalent_stress.png", "results.vtu", "summary.json")) << what;
        EXPECT_THAT(stepsOf(), ElementsAre("mesh", "loads", "solve", "refine", "post")) << what;
        EXPECT_TRUE(folder.read("out/results.vtu") == folder.read(other + "/results.vtu")) << what;
        EXPECT_EQ(summary()["results"], summary(other)["results"]) << what;
        EXPECT_EQ(summary()["error_percent"], summary(other)["error_percent"]) << what;
    }
};

TEST_F(LateFailure, AFailedRefinementKeepsTheResultsOfTheLastSolveAndSaysSo) {
    // The results are those of a study that stops refining just before the failure, in its second refinement.
    ASSERT_EQ(run(adaptiveStudy(1), "stopping"), 0) << streams.read("err");
    const auto outOfMemory = [&](long allocations) {
        return runOutOfMemory(adaptiveStudy(2), "solving", "reading the mesh", 2, allocations);
    };

    // As the mesher reads the mesh, and among the splits of its edges.
    for (const long allocations : {0L, 3000L}) {
        std::filesystem::remove_all(folder.path("out"));
        ASSERT_EQ(outOfMemory(allocations), 1) << allocations << ": " << streams.read("err");
        EXPECT_THAT(streams.read("err"), AllOf(HasSubstr("tessara: study.toml: the mesh could not be refined after the "
                                                         "last solve: "),
                                               HasSubstr("; the results written are those of the last solve\n")))
            << allocations;
        expectResultsOf("stopping", std::to_string(allocations));
        EXPECT_EQ(outOfMemory(allocations), 1) << allocations;
        EXPECT_THAT(stepsOf(), ElementsAre("mesh", "loads", "solve", "refine", "post")) << allocations;
    }
}

TEST_F(LateFailure, AFailedSolveOrPostAfterARefinementWritesTheResultsOfTheSolveBeforeAndSaysSo) {
    // What fails comes after the second refinement: the results are those of the second solve, which a study that
    // refines once ends with.
    ASSERT_EQ(run(adaptiveStudy(1), "stopping"), 0) << streams.read("err");
    struct Case {
        const char* first;
        const char* second;
        int time;
        long allocations;
    };
    // As the third solve starts, within it, and as the results of its mesh are computed.
    for (const Case& at :
         {Case{"placing loads and supports", "solving", 3, 0}, Case{"placing loads and supports", "solving", 3, 1000},
          Case{"solving", "computing results", 1, 0}}) {
        const std::string what = std::string(at.second) + " " + std::to_string(at.allocations);
        const auto outOfMemory = [&] {
            return runOutOfMemory(adaptiveStudy(2), at.first, at.second, at.time, at.allocations);
        };
        std::filesystem::remove_all(folder.path("out"));
        ASSERT_EQ(outOfMemory(), 1) << what << ": " << streams.read("err");
        EXPECT_THAT(streams.read("err"),
                    AllOf(HasSubstr("tessara: study.toml: the analysis of the mesh after refinement 2 failed: "),
                          HasSubstr("; the results written are those of the last solve, made again from a fresh mesh "
                                    "with ADAPTIVE_LOOPS = 1\n")))
            << what;
        expectResultsOf("stopping", what);
        EXPECT_EQ(outOfMemory(), 1) << what;
        expectResultsOf("stopping", what);
    }
}

TEST_F(LateFailure, MemoryRunningOutForAPictureNamesThePictureAndKeepsTheEarlierSet) {
    ASSERT_EQ(run(adaptiveStudy(0)), 0) << streams.read("err");
    const std::string earlier = folder.read("out/results.vtu");
    ASSERT_EQ(runOutOfMemory(adaptiveStudy(0), "writing the results", "drawing the pictures", 1, 0), 1);
    EXPECT_THAT(streams.read("err"),
                HasSubstr("tessara: study.toml: memory ran out while drawing equivalent_stress.png; give the run "
                          "more memory, or try a lower accuracy\n"));
    EXPECT_EQ(folder.read("out/results.vtu"), earlier);
}

TEST_F(LateFailure, ASecondFailureOrACtrlCOnTheWayBackToTheSolveBeforeKeepsTheEarlierSet) {
    ASSERT_EQ(run(adaptiveStudy(0)), 0) << streams.read("err");
    const std::string earlier = folder.read("out/results.vtu");
    const std::set<std::string> earlierFiles = files();
    // The third solve fails; then the second solve of the fresh run fails as well, or Ctrl-C comes as it starts.
    struct Case {
        std::function<void()> second;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {[] { failAllocationAfter(0); }, 1,
         "tessara: study.toml: no solution: memory ran out; try a coarser mesh; the results of the last solve could "
         "not be made again either\n"},
        {[] { std::raise(SIGINT); }, 130, "tessara: stopped\n"}};
    for (const auto& [second, code, says] : cases) {
        EXPECT_EQ(runWatched(adaptiveStudy(2), "placing loads and supports", "solving",
                             [&](int seen) {
                                 if (seen == 3)
                                     failAllocationAfter(0);
                                 if (seen == 5)
                                     second();
                             }),
                  code)
            << streams.read("err");
        const std::string err = streams.read("err");
        EXPECT_THAT(err, AllOf(HasSubstr(says), Not(HasSubstr("the results written")))) << code;
        // Five solves began: three of the run, and two of the fresh one.
        EXPECT_EQ(std::ranges::distance(std::views::split(err, std::string_view("\nsolving\n"))) - 1, 5) << code;
        EXPECT_EQ(files(), earlierFiles) << code;
        EXPECT_TRUE(folder.read("out/results.vtu") == earlier) << code;
    }
}

TEST_F(RunCommand, ARefinementThatWouldPassTheMostElementsIsNotMadeAndTheLastSolveIsKept) {
    // Every element is split in each refinement, some 7 times as many each time: the third would pass the most that
    // a refinement makes, and is stopped before the solve that would follow it.
    const auto everyElement = [](int loops) {
        return "part = \"part.step\"\nunits = \"mm\"\n\n[material]\nelastic_modulus = 210000.0\npoisson_ratio = 0.3\n\n"
               "[settings]\nADAPTIVE_CUTOFF = \"100\"\nADAPTIVE_SELECTION = \"ELEMENTS\"\n"
               "ADAPTIVE_LOOPS = \"" +
               std::to_string(loops) +
               "\"\n\n[[support]]\ntype = \"fixed\"\nfaces = [1]\n\n[[load]]\ntype = \"pressure\"\nfaces = [2]\n"
               "value = 1.0\n\n[[result]]\ntype = \"equivalent_stress\"\n";
    };
    ASSERT_EQ(run(everyElement(2), "stopping"), 0) << streams.read("err");
    ASSERT_EQ(run(everyElement(10)), 1) << streams.read("err");
    EXPECT_THAT(streams.read("err"),
                HasSubstr("tessara: study.toml: the mesh could not be refined after the last solve: the refinement "
                          "would make more than the 100000 elements that a refinement makes; ask for fewer "
                          "ADAPTIVE_LOOPS or a smaller ADAPTIVE_CUTOFF; the results written are those of the last "
                          "solve\n"));
    EXPECT_THAT(stepsOf(), ElementsAre("mesh", "loads", "solve", "refine", "post"));
    EXPECT_EQ(summary()["mesh"], summary("stopping")["mesh"]);
    EXPECT_EQ(summary()["results"], summary("stopping")["results"]);
    EXPECT_TRUE(folder.read("out/results.vtu") == folder.read("stopping/results.vtu"));
}

TEST_F(RunCommand, HoldsItsFolderAgainstASecondRunAndTouchesNoFileOfTheUsers) {
    holedBlock(40, 20, 20, 5).writeStep(folder.path("part.step"));
    Cantilever study;
    study.accuracy = "accuracy = 1.0";
    folder.write("study.toml", study.text());
    folder.write("out/plot-3.png", "the user's picture");
    folder.write("elsewhere.vtu", "the user's mesh");
    std::filesystem::create_symlink("../elsewhere.vtu", folder.path("out/results.vtu"));
    const pid_t first = start("out");
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (streams.read("err").find("filling the volume") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    const ScratchFolder secondStreams;
    EXPECT_EQ(exitCodeOf(startProgram({"run", "study.toml", "-o", "out"}, folder.path(), secondStreams)), 2);
    EXPECT_THAT(secondStreams.read("err"), HasSubstr("another run is writing into out;"));
    EXPECT_EQ(exitCodeOf(first), 0) << streams.read("err");

    EXPECT_EQ(folder.read("elsewhere.vtu"), "the user's mesh");
    EXPECT_THAT(folder.read("out/results.vtu"), HasSubstr("<VTKFile"));
    const std::string fewer = Cantilever().text().substr(0, Cantilever().text().find("\n[[plot]]"));
    ASSERT_EQ(run(fewer), 0) << streams.read("err");
    EXPECT_THAT(files(), ElementsAre("deformation_z.png", "first.png", "plot-3.png", "results.vtu", "stress_xx.png",
                                     "study.tsdb", "summary.json"));
    EXPECT_EQ(folder.read("out/plot-3.png"), "the user's picture");
}

// Only a database marks a folder that a version before the sets wrote its outputs into as files: a file of the
// user's under its name marks none, and the user's picture under an output's name is kept, not taken for an output.
TEST_F(RunCommand, TakesNoFileOfTheUsersForAnEarlierVersionsOutputBesideAFileNamedLikeItsDatabase) {
    folder.write("out/study.tsdb", "my notes");
    folder.write("out/stress_xx.png", "my picture");
    EXPECT_EQ(run(Cantilever().text()), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("a file that this program did not write has that name"));
    EXPECT_EQ(folder.read("out/study.tsdb"), "my notes");
    EXPECT_EQ(folder.read("out/stress_xx.png"), "my picture");
}

TEST_F(RunCommand, NeitherReplacesItsInputsWithOutputsNorWritesIntoAnotherFoldersSet) {
    const std::string part = folder.read("part.step");
    const auto runIn = [&](const std::string& studyFile, const std::string& output) {
        return exitCodeOf(startProgram({"run", studyFile, "-o", output}, folder.path(), streams));
    };
    // A study or a part under an output's name in the folder would be lost to the first run into it.
    folder.write("summary.json", Cantilever().text());
    EXPECT_EQ(runIn("summary.json", "."), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("./summary.json is the study"));
    EXPECT_EQ(folder.read("summary.json"), Cantilever().text());
    folder.write("results.vtu", part);
    std::string onMesh = Cantilever().text();
    onMesh.replace(onMesh.find("part.step"), std::string("part.step").size(), "results.vtu");
    folder.write("study.toml", onMesh);
    EXPECT_EQ(runIn("study.toml", "."), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("./results.vtu is the part"));
    EXPECT_EQ(folder.read("results.vtu"), part);
    EXPECT_FALSE(std::filesystem::exists(folder.path(".tessara-current")));

    // A folder inside another's hidden set, even through a link, would change what that folder shows.
    ASSERT_EQ(run(Cantilever().text()), 0) << streams.read("err");
    const std::string mesh = folder.read("out/results.vtu");
    std::filesystem::create_symlink("out/.tessara-current", folder.path("current"));
    for (const std::string inside : {"out/.tessara-current", "out/.tessara-0", "out/.tessara-0/sub", "current"}) {
        EXPECT_EQ(run(Cantilever().text() + "\n[[result]]\ntype = \"deformation_x\"\n", inside), 2) << inside;
        EXPECT_THAT(streams.read("err"), HasSubstr("where another folder keeps its outputs")) << inside;
    }
    EXPECT_TRUE(folder.read("out/results.vtu") == mesh) << "the set of out changed";
    EXPECT_FALSE(std::filesystem::exists(folder.path("out/.tessara-0/sub")));
}

TEST_F(RunCommand, WritesTheEnginesLogsOnlyIntoItsFolder) {
    const std::string good = Cantilever().text();
    const auto withLog = [&](const std::string& setting, const std::string& name) {
        return good + "\n[settings]\n\"" + setting + "\" = \"" + name + "\"\n";
    };
    // The engine finds a variable in any case of its name, so every spelling is held to the folder.
    const std::pair<std::string, std::string> refused[] = {
        {"tsmesh output", "../log.txt"},
        {"tsmesh output", "/tmp/log.txt"},
        {"tsmesh output", "results.vtu"},
        {"tsmesh output", ".tessara-current"},
        {"tsmesh output", ".."},
        // where a damaged database is kept
        {"tsmesh output", "study.tsdb.damaged"},
        {"tsmesh debugoutput", "study.tsdb.damaged-2"},
        {"TSMESH OUTPUT", "/tmp/log.txt"},
        {"Tsmesh DebugOutput", "../log.txt"},
        // the engine reads a backslash in a path as a slash
        {"tsmesh output", "..\\\\log.txt"},
        {"tsmesh debugoutput", "sub\\\\log.txt"},
        // longer than a file's name may be, so that the engine would write no log at all
        {"tsmesh output", std::string(256, 'l')},
    };
    for (const auto& [setting, name] : refused) {
        const std::string study = withLog(setting, name);
        const std::string place = "study.toml:" + std::to_string(std::ranges::count(study, '\n')) + ": settings.";
        EXPECT_EQ(run(study), 2) << setting << " " << name;
        EXPECT_THAT(streams.read("err"), HasSubstr(place + setting + ": ")) << setting << " " << name;
        EXPECT_FALSE(std::filesystem::exists(folder.path("out"))) << name;
        EXPECT_FALSE(std::filesystem::exists(folder.path("log.txt"))) << name;
    }
    // The engine opens a log by its whole path, which may be longer than a path may be where the folder's is not.
    // Here the folder's own path leaves room for every output in its set, but not for the log's whole path.
    std::string deep;
    while (deep.size() < PATH_MAX - 200)
        deep += std::string(98, 'd') + "/";
    deep += std::string(PATH_MAX - 95 - deep.size(), 'e');
    std::filesystem::create_directories(folder.path(deep));
    deep += "/out";
    EXPECT_EQ(run(withLog("tsmesh output", std::string(100, 'l')), deep), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("settings.tsmesh output: the path of the log"));
    EXPECT_FALSE(std::filesystem::exists(folder.path(deep)));
    // Two logs in one file would cut into each other.
    EXPECT_EQ(run(withLog("tsmesh output", "log.txt") + "\"tsmesh debugoutput\" = \"log.txt\"\n"), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("settings.tsmesh debugoutput: 'log.txt' is the file of 'tsmesh output' "
                                               "as well; give each log a name of its own"));
    EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
    // Written into the study's own folder, a log may not take the place of the study or of its part.
    const std::string part = folder.read("part.step");
    for (const auto& [setting, name] :
         {std::pair{"tsmesh output", "part.step"}, {"tsmesh debugoutput", "study.toml"}}) {
        EXPECT_EQ(run(withLog(setting, name), "."), 2) << name;
        EXPECT_THAT(streams.read("err"), HasSubstr("settings." + std::string(setting) + ": '" + name + "' is "))
            << name;
        EXPECT_EQ(folder.read("part.step"), part) << name;
        EXPECT_THAT(folder.read("study.toml"), HasSubstr("[settings]")) << name;
        EXPECT_FALSE(std::filesystem::exists(folder.path("summary.json"))) << name;
    }
    // A new folder named with a slash at its end is made as one without.
    ASSERT_EQ(run(withLog("Tsmesh DebugOutput", "debug.txt"), "out/"), 0) << streams.read("err");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path("out/debug.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.path("debug.txt")));
    // A hard link to a file elsewhere, or a pipe, under the log's name is replaced by the log, not written through.
    folder.write("elsewhere.txt", "the user's notes");
    std::filesystem::remove(folder.path("out/debug.txt"));
    std::filesystem::create_hard_link(folder.path("elsewhere.txt"), folder.path("out/debug.txt"));
    ASSERT_EQ(mkfifo(folder.path("out/piped.txt").c_str(), 0600), 0);
    ASSERT_EQ(run(withLog("tsmesh debugoutput", "debug.txt") + "\"tsmesh output\" = \"piped.txt\"\n", "out"), 0)
        << streams.read("err");
    EXPECT_EQ(folder.read("elsewhere.txt"), "the user's notes");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path("out/debug.txt")));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path("out/piped.txt")));
    // A folder takes no log, and the run would end without the one that it was asked for.
    folder.write("out/logs/mine", "mine");
    EXPECT_EQ(run(withLog("tsmesh output", "logs"), "out"), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("settings.tsmesh output: 'logs' is a folder"));
    EXPECT_EQ(folder.read("out/logs/mine"), "mine");
}

TEST_F(RunCommand, RefusesEachKindOfBadStudyNamingTheKeyAndWritesNothing) {
    const std::string good = Cantilever().text();
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    const std::pair<std::string, std::string> cases[] = {
        {replaced("[material]", "[material"), "study.toml:4: syntax error"},
        {replaced("density", "densty"), "study.toml:7: material.densty: unknown key"},
        {replaced("elastic_modulus = 210000\n", ""), "material.elastic_modulus: missing"},
        {replaced("faces = [[0, 2, 2]]", "faces = [7]"), "support[1].faces: no face 7; the part has 6"},
        {replaced("poisson_ratio = 0.3", "poisson_ratio = 0.7"), "material.poisson_ratio: Poisson's ratio lies"},
        {replaced("[[support]]\ntype = \"fixed\"\nfaces = [[0, 2, 2]]\n", ""), "study.toml:1: support: no support"},
        // each found before any work: a slip of a digit in a point, a load that a support cancels, a name too long
        // for its picture, and work without a bound
        {replaced("faces = [[0, 2, 2]]", "faces = [[0, 20, 2]]"), "support[1].faces: the point [0, 20, 2] is 16 mm"},
        {replaced("faces = [[40, 2, 2]]", "faces = [[0, 2, 2]]"), "which support[1] (fixed) holds"},
        {replaced("name = \"first\"", "name = \"" + std::string(300, 'f') + "\""), "may be at most 251 bytes"},
        {replaced("[[support]]", "[settings]\nADAPTIVE_LOOPS = \"1000000000\"\n\n[[support]]"),
         "settings.ADAPTIVE_LOOPS: at most 10 refinements"},
        {replaced("[[support]]", "[settings]\n\"tsmesh slider\" = \"2.999\"\n\n[[support]]"),
         "study.toml: the accuracy asks for about"},
    };
    for (const auto& [study, message] : cases) {
        EXPECT_EQ(run(study), 2) << message;
        EXPECT_THAT(streams.read("err"), HasSubstr(message));
        EXPECT_FALSE(std::filesystem::exists(folder.path("out"))) << message;
    }
    EXPECT_EQ(run(good, "part.step"), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("part.step is not a folder"));
    EXPECT_EQ(run(good, "nowhere/out"), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("cannot write nowhere/out"));
    std::filesystem::create_symlink("nowhere", folder.path("dangling"));
    EXPECT_EQ(run(good, "dangling"), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("dangling is a link to nothing"));
    // The system's own folders take no new folder even from the superuser, as a file system without links takes none:
    // that is found before the work, not after it.
    if (std::filesystem::is_directory("/sys")) {
        EXPECT_EQ(run(good, "/sys"), 2);
        EXPECT_THAT(streams.read("err"), AllOf(HasSubstr("tessara: cannot write /sys"), Not(HasSubstr("meshing"))));
    }
    // The engine would read the backslash as a slash, and save the database elsewhere or nowhere, after all the work.
    EXPECT_EQ(run(good, "out\\put"), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("out\\put holds a backslash"));
    EXPECT_FALSE(std::filesystem::exists(folder.path("out\\put")));
}

TEST_F(RunCommand, ListsTheEntitiesOfEachSupportAndLoadInTheSummaryAndTheLog) {
    ASSERT_EQ(run(Cantilever().text()), 0) << streams.read("err");
    const nlohmann::json content = summary();
    EXPECT_EQ(content["supports"], nlohmann::json::parse(R"([{"type": "fixed", "entities": [
        {"entity": "face", "number": 1, "kind": "plane"}]}])"));
    EXPECT_EQ(content["loads"], nlohmann::json::parse(R"([{"type": "force", "entities": [
        {"entity": "face", "number": 2, "kind": "plane"}]}])"));
    EXPECT_THAT(streams.read("err"),
                AllOf(HasSubstr("support[1] fixed: face 1 (plane)\n"), HasSubstr("load[1] force: face 2 (plane)\n")));
}

TEST_F(RunCommand, NamesTheFacesThatTheMeshLeavesOutAndRefusesALoadOnOne) {
    // A hole 10 across in a plate 2 thick, whose diagonal is some 206: the mesher closes it once the length under
    // which it collapses boundary edges, that share of the diagonal, passes the hole's width.
    box(200, 50, 2).cut(cylinder(5, 2).moved({100, 25, 0})).writeStep(folder.path("part.step"));
    const auto study = [](const std::string& share, const std::string& loaded) {
        return R"(part = "part.step"
units = "mm"

[material]
elastic_modulus = 210000.0
poisson_ratio = 0.3

[mesh]
accuracy = 0.0

[settings]
"tsmesh defeaturePercent" = ")" +
               share + R"("

[[support]]
type = "fixed"
faces = [[0, 25, 1]]

[[load]]
type = "pressure"
faces = [)" + loaded +
               R"(]
value = -10.0

[[result]]
type = "stress_xx"
)";
    };
    const std::string end = "[200, 25, 1]", hole = "[95, 25, 1]";
    struct Case {
        std::string share;
        std::string length; ///< where the hole is left out
    };
    // At 0.03, some 6.2, the segments of the hole's circles are shorter than the length, but the hole is wider. Just
    // past its width, each circle first folds into a cut that is longer than the length, which closes too.
    for (const auto& [share, length] :
         {Case{"0.001", ""}, Case{"0.03", ""}, Case{"0.05", "10.31"}, Case{"0.1", "20.62"}}) {
        const bool holeLeftOut = !length.empty();
        SCOPED_TRACE(share);
        ASSERT_EQ(run(study(share, end)), 0) << streams.read("err");
        const nlohmann::json leftOut = summary()["faces_left_out"];
        ASSERT_TRUE(leftOut.is_array());
        ASSERT_EQ(leftOut.size(), holeLeftOut ? 1U : 0U);
        if (!holeLeftOut) {
            EXPECT_THAT(streams.read("err"), Not(HasSubstr("leaves out")));
            continue;
        }
        const std::string face = "face " + std::to_string(leftOut[0].get<int>()) + " (cylinder, 62.83 mm^2)";
        std::string warning = "tessara: warning: the mesh leaves out " + face;
        warning += ": the mesher closes it as narrower than the length, at least " + length;
        warning += " mm, under which it collapses boundary edges (tsmesh defeaturePercent " + share;
        warning += " of the part's diagonal); its stresses are not in the results; lower tsmesh defeaturePercent to "
                   "keep it\n";
        EXPECT_THAT(streams.read("err"), HasSubstr(warning));
        const std::string earlier = folder.read("out/summary.json");
        EXPECT_EQ(run(study(share, hole)), 1);
        EXPECT_THAT(streams.read("err"), HasSubstr("study.toml: load[1] (pressure) acts on " + face +
                                                   ", which the mesh leaves out: the mesher closes it"));
        EXPECT_THAT(streams.read("err"), HasSubstr("the load cannot be placed on the mesh; lower tsmesh "
                                                   "defeaturePercent to keep it\n"));
        EXPECT_EQ(folder.read("out/summary.json"), earlier);

        // The mesh alone says so too.
        EXPECT_EQ(exitCodeOf(startProgram({"mesh", "part.step", "-o", "part.vtu", "--accuracy", "0", "--set",
                                           "tsmesh defeaturePercent=" + share},
                                          folder.path(), streams)),
                  0);
        EXPECT_THAT(streams.read("err"), HasSubstr("tessara: warning: the mesh leaves out " + face + ": "));
    }

    // A sheet of void 0.05 thick sealed inside a block whose diagonal is some 66, so below the length at 0.001 of it:
    // the sheet closes whole at every accuracy, and the mesh that fills it is no failure, but is said to fill it.
    box(60, 20, 20).cut(box(50, 0.05, 10).moved({5, 10, 5})).writeStep(folder.path("sealed.step"));
    for (const std::string accuracy : {"-1", "1"}) {
        SCOPED_TRACE(accuracy);
        EXPECT_EQ(exitCodeOf(startProgram({"mesh", "sealed.step", "-o", "sealed.vtu", "--accuracy", accuracy},
                                          folder.path(), streams)),
                  0);
        const std::string err = streams.read("err");
        const std::string filled = "tessara: warning: the mesh fills with material a cavity sealed inside the part, "
                                   "and leaves out its walls face ";
        ASSERT_THAT(err, HasSubstr(filled));
        const std::string line = err.substr(err.find(filled), err.find('\n', err.find(filled)) - err.find(filled));
        EXPECT_THAT(line, AllOf(HasSubstr("(plane, 500 mm^2)"), HasSubstr(": the mesher closes it as narrower than")));
        EXPECT_EQ(std::ranges::count(line, '^'), 6) << "each of its six walls is named";
        EXPECT_THAT(err, Not(HasSubstr("the mesh leaves out face"))) << "and none again alone";
    }

    // A round bar of 300 narrow sides, 10 across, whose diagonal is some 14.3. At 0.3 of it the sides would close onto
    // nodes that more entities meet at than the mesher takes, at every accuracy; the run names the stage and the
    // length, and the setting that shortens it.
    std::vector<std::array<double, 2>> sides(300);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(sides.size());
        sides[i] = {5 * std::cos(angle), 5 * std::sin(angle)};
    }
    prism(sides, 2).writeStep(folder.path("bar.step"));
    for (const std::string accuracy : {"accuracy = 0.0\n", ""}) {
        std::string failing = study("0.3", "[0, 0, 2]");
        failing.replace(failing.find("accuracy = 0.0\n"), 15, accuracy);
        failing.replace(failing.find("part.step"), 9, "bar.step");
        failing.replace(failing.find("[0, 25, 1]"), 10, "[0, 0, 0]");
        EXPECT_EQ(run(failing, "failing"), 1);
        EXPECT_THAT(streams.read("err"),
                    HasSubstr("tessara: study.toml: the mesher failed while meshing edges, where it closes what is "
                              "narrower than the length, at least 4.285 mm, under which it collapses boundary edges "
                              "(tsmesh defeaturePercent 0.3 of the part's diagonal); choose a smaller tsmesh "
                              "defeaturePercent\n"))
            << accuracy;
    }
}

TEST_F(RunCommand, ASlotNarrowerThanTheCollapseLengthClosesAndIsNamed) {
    // Slots open to the outside, cut into a block 60 x 30 x 30 whose diagonal is some 73.5, or into one twice its size.
    // Narrower than the length, at 0.001 of the diagonal or more, the slot closes and its walls are named; they do not
    // count against the fit of the mesh, which has no boundary where they were. A wider slot is meshed whole.
    struct Case {
        double scale;
        double width;
        bool through; ///< from top to bottom, else down from the top and in from the front
        std::string accuracy;
        std::string wall; ///< the area of each long wall as named; empty where the slot stays open
    };
    for (const auto& [scale, width, through, accuracy, wall] :
         {Case{1, 0.05, true, "-1", "300"}, Case{1, 0.05, true, "0.2", "300"}, Case{1, 0.05, true, "1", "300"},
          Case{2, 0.1, true, "-1", "1200"}, Case{2, 0.1, true, "1", "1200"}, Case{1, 0.1, false, "-1", "100"},
          Case{1, 0.5, true, "-1", ""}, Case{1, 0.5, true, "1", ""}}) {
        SCOPED_TRACE(::testing::Message() << width << " mm in a block of " << scale << " at " << accuracy);
        const double k = scale;
        const Solid slot = through ? box(width, 10 * k, 30 * k + 2).moved({30 * k, 10 * k, -1})
                                   : box(width, 10 * k + 1, 10 * k + 1).moved({30 * k, -1, 20 * k});
        box(60 * k, 30 * k, 30 * k).cut(slot).writeStep(folder.path("slot.step"));
        ASSERT_EQ(exitCodeOf(startProgram({"mesh", "slot.step", "-o", "slot.vtu", "--accuracy", accuracy},
                                          folder.path(), streams)),
                  0)
            << streams.read("err");
        const std::string err = streams.read("err");
        if (wall.empty()) {
            EXPECT_THAT(err, Not(HasSubstr("leaves out")));
            continue;
        }
        const auto count = [&](const std::string& text) {
            int found = 0;
            for (std::size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1))
                ++found;
            return found;
        };
        EXPECT_EQ(count("tessara: warning: the mesh leaves out face "), 4) << "its walls, its floor or ends";
        EXPECT_EQ(count("(plane, " + wall + " mm^2): the mesher closes it as narrower than the length"), 2);
    }
}

TEST_F(RunCommand, AnUnstressedPartReadsNoErrorAndATinyLoadItsRealOne) {
    // An adaptive study that may refine three times, held and loaded at the ends of the box.
    const auto adaptive = [](const std::string& conditions) {
        return "part = \"part.step\"\nunits = \"mm\"\n\n[material]\nelastic_modulus = 210000.0\npoisson_ratio = 0.3\n"
               "thermal_expansion = 1.2e-5\n\n[settings]\nADAPTIVE_LOOPS = \"3\"\n\n" +
               conditions + "\n[[result]]\ntype = \"equivalent_stress\"\n";
    };
    // Free to expand, held on three faces that meet at a corner; and moved along its length as a whole.
    const std::string unstressed[] = {
        "[environment]\nreference_temperature = 20.0\ntemperature = 120.0\n\n[[support]]\ntype = \"frictionless\"\n"
        "faces = [[0, 2, 2], [20, 0, 2], [20, 2, 0]]\n",
        "[[support]]\ntype = \"frictionless\"\nfaces = [[20, 0, 2], [20, 2, 0]]\n\n[[load]]\ntype = \"displacement\"\n"
        "faces = [[0, 2, 2]]\nx = 0.5\n",
    };
    for (const std::string& conditions : unstressed) {
        const std::string output = "out" + std::to_string(&conditions - unstressed);
        ASSERT_EQ(run(adaptive(conditions), output), 0) << streams.read("err");
        EXPECT_EQ(summary(output)["error_percent"], 0.0) << conditions;
        EXPECT_THAT(streams.read("out"), HasSubstr("\nerror     0 %\n")) << conditions;
        EXPECT_THAT(stepsOf(output), ElementsAre("mesh", "loads", "solve", "post")) << conditions;
    }

    // The estimate is a ratio, which a load a hundred thousand million times smaller leaves as it is, refinements and
    // all.
    const auto bent = [&](const char* force) {
        return adaptive("[[support]]\ntype = \"fixed\"\nfaces = [[0, 2, 2]]\n\n[[load]]\ntype = \"force\"\n"
                        "faces = [[40, 2, 2]]\nvalue = [0, 0, " +
                        std::string(force) + "]\n");
    };
    ASSERT_EQ(run(bent("-100"), "full"), 0) << streams.read("err");
    ASSERT_EQ(run(bent("-1e-9"), "tiny"), 0) << streams.read("err");
    const double full = summary("full")["error_percent"], tiny = summary("tiny")["error_percent"];
    EXPECT_GT(full, 0.5);
    EXPECT_NEAR(tiny, full, 1e-9 * full);
    EXPECT_EQ(summary("tiny")["mesh"], summary("full")["mesh"]);
    EXPECT_EQ(stepsOf("tiny"), stepsOf("full"));
}

TEST_F(RunCommand, WritesNoNumberThatIsNotFiniteAndKeepsTheEarlierResults) {
    ASSERT_EQ(run(Cantilever().text()), 0) << streams.read("err");
    const std::string earlier = folder.read("out/summary.json");
    Cantilever huge;
    huge.force = -1e300;
    EXPECT_EQ(run(huge.text()), 1);
    EXPECT_THAT(streams.read("err"), HasSubstr("not a finite number"));
    EXPECT_EQ(folder.read("out/summary.json"), earlier);
}

TEST_F(RunCommand, SaysThatAPartFreeToMoveHasNoAnswerAndKeepsTheEarlierResults) {
    ASSERT_EQ(run(Cantilever().text()), 0) << streams.read("err");
    const std::string earlier = folder.read("out/summary.json");
    std::string free = Cantilever().text();
    free.replace(free.find("type = \"fixed\""), 14, "type = \"frictionless\"");
    EXPECT_EQ(run(free), 1);
    EXPECT_THAT(streams.read("err"), HasSubstr("can still move as a rigid body"));
    EXPECT_EQ(folder.read("out/summary.json"), earlier);

    // A damaged database that failing runs leave in the set is kept aside once, not once a run.
    folder.write("out/study.tsdb", "damaged");
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(run(free), 1);
        EXPECT_THAT(streams.read("err"), HasSubstr("it is kept as out/study.tsdb.damaged,"));
    }
    EXPECT_EQ(folder.read("out/study.tsdb.damaged"), "damaged");
    EXPECT_FALSE(std::filesystem::exists(folder.path("out/study.tsdb.damaged-2")));
}

TEST_F(RunCommand, EndsByItselfUnderAMemoryLimitWhateverThreadCountTheEnvironmentAsksFor) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's allocator reserves far more address space than the program asks for, and fails within any limit.
    GTEST_SKIP() << "a limit of the address space holds only without the sanitizers";
#endif
    folder.write("study.toml", Cantilever().text());
    // Limits at which the maths library's own threads, had it started them, would not all have found their memory.
    for (const char* variable : {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS"})
        for (const rlim_t megabytes : {250, 350, 450}) {
            const auto limited = [&] {
                setenv(variable, "4", /*overwrite=*/1);
                const rlimit room{megabytes << 20U, megabytes << 20U};
                setrlimit(RLIMIT_AS, &room);
                // A run that waits without end is ended by the alarm, which gives no exit code of the program's.
                constexpr unsigned kPatience = 120;
                alarm(kPatience);
            };
            const int code =
                exitCodeOf(startProgram({"run", "study.toml", "-o", "out"}, folder.path(), streams, limited));
            const std::string said = streams.read("err");
            EXPECT_TRUE(code == 0 || (code == 1 && said.find("memory") != std::string::npos))
                << variable << " at " << megabytes << " MB: exit " << code << "\n"
                << said;
        }
    // Without the room for the engine's libraries the run fails for want of memory, not of a part of the program.
    const auto tooLittle = [] {
        constexpr rlim_t kRoom = rlim_t{80} << 20U;
        const rlimit room{kRoom, kRoom};
        setrlimit(RLIMIT_AS, &room);
    };
    EXPECT_EQ(exitCodeOf(startProgram({"run", "study.toml", "-o", "out"}, folder.path(), streams, tooLittle)), 1);
    EXPECT_THAT(streams.read("err"),
                AllOf(HasSubstr("memory ran out as the engine's libraries loaded"), Not(HasSubstr("installation"))));
}

TEST_F(RunCommand, CtrlCStopsTheAnalysisAndWritesNothing) {
    holedBlock(40, 20, 20, 5).writeStep(folder.path("part.step"));
    Cantilever study;
    study.accuracy = "accuracy = 1.0";
    folder.write("study.toml", study.text());
    for (const char* stage : {"filling the volume", "solving", "drawing the pictures"}) {
        const pid_t child = start("out");
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (streams.read("err").find(stage) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        kill(child, SIGINT);
        EXPECT_EQ(exitCodeOf(child), 130) << stage << ": " << streams.read("err");
        EXPECT_FALSE(std::filesystem::exists(folder.path("out"))) << stage;
    }
}

} // namespace
} // namespace tessara::testing
