// Preloaded into the tessara program by the benchmark, to time the calls that the figures are measured against: the
// kit's fill and the solver's factorisation, which is its ordering, its symbolic analysis and its numeric part, and the
// solutions with the factor. Each wrapper hands its call on unchanged to the library behind it. At
// exit, a line "name calls seconds" for each is appended to the file named by TESSARA_CALL_TIMES.

#include "interfaces/tet_kit.h"

#include <cholmod.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <utility>

namespace {

struct Tally {
    const char* name;
    long calls = 0;
    double seconds = 0.0;
};

Tally kitFill{"kit_fill"}, ordering{"ordering"}, analysis{"analysis"}, factorisation{"factorisation"},
    solution{"solution"};

/// Writes the tallies when the program ends normally; a forked child ends with _exit and writes nothing.
struct Report {
    Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    ~Report() {
        const char* path = std::getenv("TESSARA_CALL_TIMES");
        if (!path)
            return;
        if (std::FILE* file = std::fopen(path, "a")) {
            for (const Tally* tally : {&kitFill, &ordering, &analysis, &factorisation, &solution})
                std::fprintf(file, "%s %ld %.6f\n", tally->name, tally->calls, tally->seconds);
            std::fclose(file);
        }
    }
} tallyReport;

/// The definition that this library hides, in `library`, which the program has loaded by now. It is looked up there,
/// since the engine's libraries are loaded privately, out of reach of RTLD_NEXT.
template <class Function>
Function* following(const char* library, const char* name) {
    static_assert(sizeof(Function*) == sizeof(void*));
    void* const loaded = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    void* const symbol = loaded ? dlsym(loaded, name) : nullptr;
    if (!symbol) {
        std::fprintf(stderr, "call_timer: %s is not loaded from %s\n", name, library);
        std::abort();
    }
    Function* function = nullptr;
    __builtin_memcpy(&function, &symbol, sizeof symbol);
    return function;
}

/// Adds the time from its making to its end to the tally.
class Stopwatch {
public:
    explicit Stopwatch(Tally& tally) : tally_(tally) {}
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;
    ~Stopwatch() {
        ++tally_.calls;
        tally_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    Tally& tally_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

template <class Function, class... Arguments>
auto timed(Tally& tally, Function* function, Arguments&&... arguments) {
    const Stopwatch stopwatch(tally);
    return function(std::forward<Arguments>(arguments)...);
}

} // namespace

extern "C" {

TS_EXPORT void ghs3dMesh(const std::int32_t& runOption, const std::int32_t& outputUnit, std::int32_t* work,
                         const std::int32_t& workWords, std::int32_t& nodeCount, const double* nodes,
                         std::int32_t& triangleCount, const std::int32_t* triangles, std::int32_t& extraCount,
                         const double* extraPoints, const double* extraValues, std::int32_t& listCount1,
                         const std::int32_t* list1, std::int32_t& listCount2, const std::int32_t* list2,
                         const std::int32_t& optimisationLevel, const float& gradation, const std::int32_t& printLevel,
                         std::int32_t& pointCount, std::int32_t& tetCount, std::int32_t* report, std::int32_t& error) {
    static auto* const next = following<decltype(ghs3dMesh)>(TESSARA_KIT_LIBRARY, "ghs3dMesh");
    timed(kitFill, next, runOption, outputUnit, work, workWords, nodeCount, nodes, triangleCount, triangles, extraCount,
          extraPoints, extraValues, listCount1, list1, listCount2, list2, optimisationLevel, gradation, printLevel,
          pointCount, tetCount, report, error);
}

TS_EXPORT int cholmod_l_metis(cholmod_sparse* matrix, SuiteSparse_long* set, std::size_t setSize, int postorder,
                              SuiteSparse_long* permutation, cholmod_common* common) {
    static auto* const next = following<decltype(cholmod_l_metis)>(TESSARA_CHOLMOD_LIBRARY, "cholmod_l_metis");
    return timed(ordering, next, matrix, set, setSize, postorder, permutation, common);
}

TS_EXPORT cholmod_factor* cholmod_l_analyze_p(cholmod_sparse* matrix, SuiteSparse_long* permutation,
                                              SuiteSparse_long* set, std::size_t setSize, cholmod_common* common) {
    static auto* const next = following<decltype(cholmod_l_analyze_p)>(TESSARA_CHOLMOD_LIBRARY, "cholmod_l_analyze_p");
    return timed(analysis, next, matrix, permutation, set, setSize, common);
}

TS_EXPORT int cholmod_l_factorize(cholmod_sparse* matrix, cholmod_factor* factor, cholmod_common* common) {
    static auto* const next = following<decltype(cholmod_l_factorize)>(TESSARA_CHOLMOD_LIBRARY, "cholmod_l_factorize");
    return timed(factorisation, next, matrix, factor, common);
}

TS_EXPORT cholmod_dense* cholmod_l_solve(int system, cholmod_factor* factor, cholmod_dense* rightSide,
                                         cholmod_common* common) {
    static auto* const next = following<decltype(cholmod_l_solve)>(TESSARA_CHOLMOD_LIBRARY, "cholmod_l_solve");
    return timed(solution, next, system, factor, rightSide, common);
}
}
