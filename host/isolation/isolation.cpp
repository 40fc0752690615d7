#include "host/isolation/isolation.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace tessara::host {
namespace {

/// Ends the child at once when the parent has gone, and with the parent from then on: a child left behind would go on
/// holding what the parent had, such as the lock on its output folder, until its processor time ran out. A parent
/// killed before the request is no longer the child's parent.
void dieWithParent(pid_t parent) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(EXIT_FAILURE);
}

/// Leaves the child only the standard streams, all of them leading nowhere, and the pipe of its answer, which it
/// answers: a descriptor open at the fork stays open in the child whatever its flags, and one on a locked file keeps
/// the lock for as long as either process holds it.
int keepOnlyAnswer(int answer) {
    constexpr int kFirstOwn = STDERR_FILENO + 1;
    if (answer < kFirstOwn)
        answer = fcntl(answer, F_DUPFD, kFirstOwn);
    const int nowhere = open("/dev/null", O_RDWR);
    if (answer < 0 || nowhere < 0)
        _exit(EXIT_FAILURE);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        dup2(nowhere, stream);
    const auto closeFrom = [](int first, int last) {
        if (first > last)
            return;
        if (close_range(unsigned(first), unsigned(last), 0) == 0)
            return;
        // A kernel without the call: each descriptor the process may have, one by one.
        rlimit most{};
        getrlimit(RLIMIT_NOFILE, &most);
        for (int descriptor = first; rlim_t(descriptor) < most.rlim_cur && descriptor <= last; ++descriptor)
            close(descriptor);
    };
    closeFrom(kFirstOwn, answer - 1);
    closeFrom(answer + 1, INT_MAX);
    return answer;
}

void confine(std::chrono::seconds limit) {
    const auto seconds = static_cast<rlim_t>(limit.count());
    const rlimit processorTime{seconds, seconds}, noCoreFile{0, 0};
    setrlimit(RLIMIT_CPU, &processorTime);
    setrlimit(RLIMIT_CORE, &noCoreFile);
    std::signal(SIGINT, SIG_DFL);
}

bool writeAll(int pipe, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(pipe, bytes.data(), bytes.size());
        if (written < 0)
            return false;
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

std::string readAll(int pipe) {
    std::string bytes;
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t count = read(pipe, buffer.data(), buffer.size());
        if (count > 0)
            bytes.append(buffer.data(), std::size_t(count));
        else if (count == 0 || errno != EINTR)
            return bytes;
    }
}

/// True once there is something to read or the other end is closed.
bool awaitAnswer(int pipe, const std::function<bool()>& keepWaiting) {
    constexpr int kMillisecondsBetweenQuestions = 50;
    pollfd answer{.fd = pipe, .events = POLLIN, .revents = 0};
    while (poll(&answer, 1, kMillisecondsBetweenQuestions) <= 0)
        if (keepWaiting && !keepWaiting())
            return false;
    return true;
}

/// Ends with _exit, so that nothing of the parent's is flushed or destroyed a second time.
[[noreturn]] void serve(const std::function<std::string()>& work, int pipe) {
    try {
        _exit(writeAll(pipe, work()) ? EXIT_SUCCESS : EXIT_FAILURE);
    } catch (...) {
        _exit(EXIT_FAILURE);
    }
}

} // namespace

std::optional<std::string> runIsolated(const std::function<std::string()>& work, std::chrono::seconds limit,
                                       const std::function<bool()>& keepWaiting) {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
    const auto [readEnd, writeEnd] = ends;
    const pid_t parent = getpid();
    const pid_t child = fork();
    const int forkError = errno;
    if (child == 0) {
        dieWithParent(parent);
        const int answer = keepOnlyAnswer(writeEnd);
        confine(limit);
        serve(work, answer);
    }
    close(writeEnd);
    std::string bytes;
    if (awaitAnswer(readEnd, keepWaiting))
        bytes = readAll(readEnd);
    else if (child > 0)
        kill(child, SIGKILL);
    close(readEnd);
    if (child < 0)
        throw std::system_error(forkError, std::generic_category(), "cannot start a process");

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != EXIT_SUCCESS)
        return std::nullopt;
    return bytes;
}

} // namespace tessara::host
