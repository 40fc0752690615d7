#pragma once

// A step of a test taken as another user than the superuser, in a child process of its own, so that the test sees
// what a folder shared with other users lets one of them do.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessara::testing {

/// What a step taken as another user came to.
enum AsAnotherUser : int {
    kCannotChangeUser = 1,
    kFailedAsAnotherUser = 2,
    kRefusedToAnotherUser = 3, ///< it threw a `Refusal` whose text holds the refusal asked for
    kDoneAsAnotherUser = 4,    ///< it returned
};

/// Takes `step` as the user "nobody", who owns nothing of the test's; the code it exits with, or -1 when it ends
/// otherwise. Only the superuser can change user.
template <class Refusal, class Step>
int asAnotherUser(Step step, std::string_view refusal) {
    constexpr uid_t kNobody = 65534;
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(kCannotChangeUser);
        try {
            step();
            _exit(kDoneAsAnotherUser);
        } catch (const Refusal& error) {
            _exit(std::string_view(error.what()).find(refusal) != std::string_view::npos ? kRefusedToAnotherUser
                                                                                         : kFailedAsAnotherUser);
        } catch (...) {
            _exit(kFailedAsAnotherUser);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tessara::testing
