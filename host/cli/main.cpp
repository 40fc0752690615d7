#include "host/cli/command_line.h"
#include "host/cli/interrupt.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

/// The solver runs on the caller's thread alone, and so does OpenBLAS beneath it, whatever the environment asks.
/// OpenBLAS starts its pool of threads as soon as the solver's library loads, before the solver can say so, at the
/// count that `OPENBLAS_NUM_THREADS`, `GOTO_NUM_THREADS` or `OMP_NUM_THREADS` sets, else one a processor. Each thread
/// of the pool takes a workspace of 128 MiB as it starts and, should the memory not be there, asks again without end:
/// under a limit of the address space a run then waited for ever. Idle, those threads also spin for a tenth of a second
/// on every command (0.26 s of processor time for each mesh of a small part on fifteen processors). Said here, before
/// any library loads, the pool is never started; OpenBLAS reads its own variable before the other two.
void keepBlasToOneThread() {
    setenv("OPENBLAS_NUM_THREADS", "1", /*overwrite=*/1);
}

} // namespace

int main(int argc, char** argv) {
    keepBlasToOneThread();
    tessara::host::catchInterrupts();
    // A limit on file sizes then fails a write, as a full disk does, and the partial file is removed.
    std::signal(SIGXFSZ, SIG_IGN);
    return static_cast<int>(tessara::host::runCommandLine({argv + 1, argv + argc}, std::cout, std::cerr));
}
