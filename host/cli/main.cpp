#include "host/cli/command_line.h"
#include "host/cli/interrupt.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    tessara::host::catchInterrupts();
    // A limit on file sizes then fails a write, as a full disk does, and the partial file is removed.
    std::signal(SIGXFSZ, SIG_IGN);
    return static_cast<int>(tessara::host::runCommandLine({argv + 1, argv + argc}, std::cout, std::cerr));
}
