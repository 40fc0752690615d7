#include "host/isolation/isolation.h"

#include <array>
#include <cerrno>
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

void confine(std::chrono::seconds limit) {
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    const auto seconds = static_cast<rlim_t>(limit.count());
    const rlimit processorTime{seconds, seconds}, noCoreFile{0, 0};
    setrlimit(RLIMIT_CPU, &processorTime);
    setrlimit(RLIMIT_CORE, &noCoreFile);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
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
    const pid_t child = fork();
    const int forkError = errno;
    if (child == 0) {
        confine(limit);
        serve(work, writeEnd);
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
