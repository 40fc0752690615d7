#include "host/isolation/isolation.h"
#include "tests/support/scratch_folder.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessara::testing {
namespace {

using namespace std::chrono_literals;

TEST(Isolation, OutlivesACrashAndAnEndlessLoop) {
    const std::string large(300'000, 'x');
    // NOLINTNEXTLINE(performance-no-automatic-move): the child hands back a copy of the parent's text
    EXPECT_EQ(host::runIsolated([&] { return large; }, 5s), large);
    EXPECT_FALSE(host::runIsolated([] { return std::to_string(std::raise(SIGSEGV)); }, 5s));
    const auto spin = [] {
        for (volatile bool goesOn = true; goesOn;) {
        }
        return std::string();
    };
    EXPECT_FALSE(host::runIsolated(spin, 1s));
}

/// The descriptors open in the calling process, each as its number followed by a space.
std::string openDescriptors() {
    DIR* listing = opendir("/proc/self/fd");
    std::string numbers;
    while (const dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(listing))
            numbers += std::string(entry->d_name) + " ";
    closedir(listing);
    return numbers;
}

/// Whether every child of the process ends within the time, each reaped.
bool childrenEndWithin(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        const pid_t ended = waitpid(-1, nullptr, WNOHANG);
        if (ended < 0 && errno == ECHILD)
            return true;
        if (ended == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
    }
}

TEST(Isolation, TheWorkHoldsNoneOfTheCallersDescriptorsAndTheirLocksGoWithTheCaller) {
    const ScratchFolder folder;
    const std::string lockFile = folder.write("lock", "");
    const int lock = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    const std::optional<std::string> seen = host::runIsolated(openDescriptors, 5s);
    close(lock);
    ASSERT_TRUE(seen);
    // The standard streams and the pipe of the answer.
    EXPECT_THAT(*seen, ::testing::MatchesRegex("0 1 2 [0-9]+ ")) << "the caller's lock was " << lock;

    // A caller killed at any moment leaves no work running, and the lock free for the next. The work left behind by a
    // caller comes to this process, which can tell when it ends.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::minstd_rand random(4);
    for (int kill = 0; kill < 20; ++kill) {
        const pid_t caller = fork();
        if (caller == 0) {
            const int held = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
            if (flock(held, LOCK_EX | LOCK_NB) != 0)
                _exit(EXIT_FAILURE);
            for (;;)
                host::runIsolated(
                    [] {
                        std::this_thread::sleep_for(30s);
                        return std::string();
                    },
                    60s);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20'000));
        ::kill(caller, SIGKILL);
        int status = 0;
        waitpid(caller, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the caller could not take the lock";
        ASSERT_TRUE(childrenEndWithin(2s)) << "the work outlived its caller, after kill " << kill;
        const int next = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(flock(next, LOCK_EX | LOCK_NB), 0) << "after kill " << kill;
        close(next);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
} // namespace tessara::testing
