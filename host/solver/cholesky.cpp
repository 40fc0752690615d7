#include "host/solver/cholesky.h"

#include "host/solver/huge_pages.h"

#include <algorithm>
#include <cholmod.h>
#include <cmath>
#include <mutex>
#include <new>
#include <omp.h>
#include <optional>
#include <sys/mman.h>

extern "C" void openblas_set_num_threads(int count);
extern "C" int openblas_get_num_threads();
extern "C" void dpotrf_(const char* triangle, const int* size, double* matrix, const int* stride, int* info);

namespace tessara::host {
namespace {

using Index = SuiteSparse_long;

/// Pivots this small against the largest are rounding noise: the matrix of a body that can still move gives them.
constexpr double kSingular = 1e-14;

/// A view of a lower triangle; the library reads it and changes nothing. Null values give a bare pattern.
cholmod_sparse viewOf(std::size_t size, const Index* columnStarts, const Index* rows, const double* values) {
    cholmod_sparse view{};
    view.nrow = view.ncol = size;
    view.nzmax = columnStarts[size];
    view.p = const_cast<Index*>(columnStarts);
    view.i = const_cast<Index*>(rows);
    view.x = const_cast<double*>(values);
    view.stype = -1;
    view.itype = CHOLMOD_LONG;
    view.xtype = values ? CHOLMOD_REAL : CHOLMOD_PATTERN;
    view.dtype = CHOLMOD_DOUBLE;
    view.sorted = view.packed = true;
    return view;
}

cholmod_sparse viewOf(const SymmetricMatrix& matrix) {
    return viewOf(matrix.cols(), matrix.outerIndexPtr(), matrix.innerIndexPtr(), matrix.valuePtr());
}

void check(const cholmod_common& common) {
    if (common.status == CHOLMOD_OUT_OF_MEMORY || common.status == CHOLMOD_TOO_LARGE)
        throw std::bad_alloc();
    if (common.status < CHOLMOD_OK)
        throw NoSolution("the factorisation failed");
}

/// The factorisation runs on the caller's thread alone, OpenBLAS's kernels and CHOLMOD's parallel loops within it: the
/// engine starts no thread. A pool of either library's would take every processor, and on a busy machine the two pools
/// then waited for each other far longer than they worked (a hundred times the factorisation has been seen); each
/// thread of OpenBLAS's takes a workspace as it starts and, without the memory for it, asks again without end; and one
/// thread makes the rounding the same on every machine. The program itself keeps OpenBLAS from starting its pool (see
/// its `main`); a host that loads the solver with a pool running has it kept to one thread here.
///
/// OpenBLAS shuts its pool down before the process forks, as it does to start the tet kit, and any later call that sets
/// its thread count starts a new pool of a thread for each processor, which spins for a tenth of a second and is never
/// used. So the count is set only where it differs.
void keepToOneThread() {
    if (openblas_get_num_threads() != 1)
        openblas_set_num_threads(1);
    omp_set_num_threads(1);
    // The library's parallel loops ask for a fixed number of threads whatever the setting; with no level of parallel
    // regions allowed, they run on the caller's alone.
    omp_set_max_active_levels(0);
}

/// OpenBLAS takes a workspace of 128 MiB (its buffer on x86-64) at its first call that needs one, and keeps it for the
/// calls after. Should the memory not be there, it asks again without end, so that a factorisation that runs out of
/// memory at that moment never returns. So the workspace is taken before the first factorisation, once the room for it
/// has been found, with some for its alignment to a huge page; without the room, the solve fails as one that runs out
/// of memory does, and the next solve tries again.
void takeBlasWorkspace() {
    static std::once_flag taken;
    std::call_once(taken, [] {
        constexpr std::size_t kRoom = std::size_t{130} << 20;
        void* room = mmap(nullptr, kRoom, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (room == MAP_FAILED)
            throw std::bad_alloc();
        munmap(room, kRoom);
        // The factorisation of one unknown takes the workspace, and gives it back to OpenBLAS's pool.
        double one = 1.0;
        const int size = 1;
        int info = 0;
        dpotrf_("L", &size, &one, &size, &info);
    });
}

/// The largest sum of magnitudes in a column of the symmetric matrix, whose lower triangle is stored.
double oneNorm(const SymmetricMatrix& lower) {
    Eigen::VectorXd sums = Eigen::VectorXd::Zero(lower.cols());
    for (Eigen::Index column = 0; column < lower.outerSize(); ++column)
        for (SymmetricMatrix::InnerIterator entry(lower, column); entry; ++entry) {
            sums[column] += std::abs(entry.value());
            if (entry.row() != column)
                sums[entry.row()] += std::abs(entry.value());
        }
    return sums.size() == 0 ? 0.0 : sums.maxCoeff();
}

/// Hager's estimate of the 1-norm of the inverse times `scale`, with Higham's refinements: a few solves with the factor
/// find the column of the inverse that is largest in sum, as a power method on the signs would, and a last solve with
/// an alternating vector guards against a start that misses it. The estimate never exceeds the norm, and is most often
/// it. With the matrix's own norm as the scale it is the condition number, which overflows only where that does.
double inverseOneNorm(const Cholesky& cholesky, Eigen::Index size, double scale) {
    constexpr int kMostSteps = 5;
    Eigen::VectorXd x = Eigen::VectorXd::Constant(size, scale / static_cast<double>(size));
    double estimate = 0.0;
    Eigen::Index last = -1;
    for (int step = 0; step < kMostSteps; ++step) {
        const Eigen::VectorXd y = cholesky.solve(x);
        if (!y.allFinite())
            return HUGE_VAL;
        const double sum = y.lpNorm<1>();
        if (step > 0 && sum <= estimate)
            break;
        estimate = sum;
        // The matrix is symmetric: its inverse's transpose is itself.
        const Eigen::VectorXd z = cholesky.solve(y.unaryExpr([scale](double v) { return v < 0.0 ? -scale : scale; }));
        Eigen::Index largest = 0;
        z.cwiseAbs().maxCoeff(&largest);
        if (largest == last || std::abs(z[largest]) * scale <= z.dot(x))
            break;
        x.setZero();
        x[largest] = scale;
        last = largest;
    }
    Eigen::VectorXd alternating(size);
    for (Eigen::Index i = 0; i < size; ++i)
        alternating[i] = (i % 2 == 0 ? scale : -scale) *
                         (1.0 + static_cast<double>(i) / static_cast<double>(std::max<Eigen::Index>(size - 1, 1)));
    const double guard = 2.0 * cholesky.solve(alternating).lpNorm<1>() / (3.0 * static_cast<double>(size));
    return std::max(estimate, guard);
}

/// Runs once as the library loads, after OpenBLAS has started.
struct ThreadsLimitedOnLoading {
    ThreadsLimitedOnLoading() { keepToOneThread(); }
};
const ThreadsLimitedOnLoading threadsLimitedOnLoading;

} // namespace

struct Cholesky::Library {
    cholmod_common common;
    cholmod_factor* factor = nullptr;
    /// The 1-norm of the matrix last factorised.
    double norm = 0.0;
    /// The reciprocal condition estimate, once asked for.
    std::optional<double> condition;

    Library() {
        keepToOneThread();
        takeBlasWorkspace();
        allocateCholmodWithHugePages();
        cholmod_l_start(&common);
        common.print = 0;
        common.supernodal = CHOLMOD_SUPERNODAL;
        // The unknowns come in their order of elimination already: any other order would have the library copy each
        // matrix into it before factorising.
        common.nmethods = 1;
        common.method[0].ordering = CHOLMOD_NATURAL;
        common.postorder = false;
        common.quick_return_if_not_posdef = true;
    }
    ~Library() {
        cholmod_l_free_factor(&factor, &common);
        cholmod_l_finish(&common);
    }
};

Cholesky::Cholesky(const SymmetricMatrix& pattern) : library_(std::make_unique<Library>()) {
    if (pattern.cols() == 0)
        return;
    cholmod_sparse view = viewOf(pattern);
    library_->factor = cholmod_l_analyze_p(&view, nullptr, nullptr, 0, &library_->common);
    check(library_->common);
}

Cholesky::~Cholesky() = default;

void Cholesky::factorise(const SymmetricMatrix& matrix) {
    auto& [common, factor, norm, condition] = *library_;
    condition.reset();
    if (!factor)
        return;
    // A modulus or a mesh beyond what double arithmetic carries overflows here, and would read as singular.
    if (!Eigen::Map<const Eigen::VectorXd>(matrix.valuePtr(), matrix.nonZeros()).allFinite())
        throw NoSolution("the stiffness is not a finite number: the modulus, or the size of the mesh, lies beyond "
                         "what double arithmetic carries");
    cholmod_sparse view = viewOf(matrix);
    cholmod_l_factorize(&view, factor, &common);
    check(common);
    // The ratio of the factor's extreme pivots, squared, which the library gives, is no condition number: a well held
    // thin part may read 1e-9 and a singular matrix reads the rounding. It tells the singular matrix at once.
    if (common.status == CHOLMOD_NOT_POSDEF || !(cholmod_l_rcond(factor, &common) > kSingular)) {
        condition = 0.0;
        throw NoSolution("the stiffness is singular, its condition estimate at the rounding of the arithmetic: a "
                         "piece of the part can still move as a rigid body");
    }
    norm = oneNorm(matrix);
}

double Cholesky::conditionEstimate() const {
    auto& [common, factor, norm, condition] = *library_;
    if (!condition)
        condition = factor ? 1.0 / inverseOneNorm(*this, static_cast<Eigen::Index>(factor->n), norm) : 1.0;
    return *condition;
}

Eigen::VectorXd Cholesky::solve(const Eigen::VectorXd& rightSide) const {
    auto& common = library_->common;
    cholmod_factor* factor = library_->factor;
    Eigen::VectorXd values(rightSide.size());
    if (!factor)
        return values;
    cholmod_dense view{};
    view.nrow = view.nzmax = view.d = rightSide.size();
    view.ncol = 1;
    view.x = const_cast<double*>(rightSide.data());
    view.xtype = CHOLMOD_REAL;
    view.dtype = CHOLMOD_DOUBLE;
    cholmod_dense* solution = cholmod_l_solve(CHOLMOD_A, factor, &view, &common);
    check(common);
    std::copy_n(static_cast<const double*>(solution->x), values.size(), values.data());
    cholmod_l_free_dense(&solution, &common);
    return values;
}

} // namespace tessara::host
