#pragma once

#include "tests/support/scratch_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tessara::testing {

/// The tessara program of this build, started as a user starts it: in a folder of its own, its output and errors in
/// the files "out" and "err" of `streams`. `beforeStart` runs in the new process, to limit or change it.
inline pid_t startProgram(std::vector<std::string> arguments, const std::string& folder, const ScratchFolder& streams,
                          const std::function<void()>& beforeStart = {}) {
    arguments.insert(arguments.begin(), TESSARA_ENGINE_DIR "/../../bin/tessara");
    std::vector<char*> words;
    words.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        words.push_back(argument.data());
    words.push_back(nullptr);
    const int out = creat(streams.path("out").c_str(), S_IRWXU), err = creat(streams.path("err").c_str(), S_IRWXU);
    const pid_t child = fork();
    if (child == 0) {
        if (beforeStart)
            beforeStart();
        if (dup2(out, STDOUT_FILENO) >= 0 && dup2(err, STDERR_FILENO) >= 0 && chdir(folder.c_str()) == 0)
            execv(words[0], words.data());
        _exit(127);
    }
    close(out);
    close(err);
    return child;
}

/// The exit code, or as a shell tells a process ended by a signal: 128 and the signal's number.
inline int exitCodeOf(pid_t child) {
    constexpr int kSignalled = 128;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalled + WTERMSIG(status);
}

} // namespace tessara::testing
