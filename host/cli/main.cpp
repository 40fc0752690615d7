#include "host/cli/command_line.h"
#include "host/cli/interrupt.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

/// The solver keeps OpenBLAS to one thread unless the user sets a count (see its Cholesky factor). OpenBLAS starts
/// its pool as soon as the solver's library loads, before the solver can say so, and its threads then spin for a tenth
/// of a second each, on every run and every command, doing nothing; on fifteen processors that was 0.26 s of
/// processor time for each mesh of a small part. Said here, before any library loads, the pool is never started.
void keepUnsetBlasToOneThread() {
    if (!std::getenv("OPENBLAS_NUM_THREADS") && !std::getenv("GOTO_NUM_THREADS") && !std::getenv("OMP_NUM_THREADS"))
        setenv("OPENBLAS_NUM_THREADS", "1", /*overwrite=*/0);
}

} // namespace

int main(int argc, char** argv) {
    keepUnsetBlasToOneThread();
    tessara::host::catchInterrupts();
    // A limit on file sizes then fails a write, as a full disk does, and the partial file is removed.
    std::signal(SIGXFSZ, SIG_IGN);
    return static_cast<int>(tessara::host::runCommandLine({argv + 1, argv + argc}, std::cout, std::cerr));
}
