#include "host/cli/interrupt.h"

#include "host/cli/errors.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace tessara::host {
namespace {

std::atomic<bool> interrupted{false};

void onInterrupt(int /*signal*/) {
    if (interrupted.exchange(true))
        _exit(static_cast<int>(ExitCode::Interrupted));
}

} // namespace

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESTART;
    // A request to end, from a service manager or `kill`, stops the run as Ctrl-C does.
    for (const int signal : {SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

bool isInterrupted() {
    return interrupted.load(std::memory_order_relaxed);
}

void throwIfInterrupted() {
    if (isInterrupted())
        throw Failure("stopped");
}

} // namespace tessara::host
