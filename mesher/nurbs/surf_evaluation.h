#pragma once

#include "mesher/nurbs/breakpoints.h"
#include "mesher/nurbs/patch_kernels.h"
#include "mesher/nurbs/surf_data.h"

#include <array>

namespace tessara::mesher {

enum class SurfEvalStatus {
    VOutOfRange = -2,
    UOutOfRange = -1,
    Ok = 0,
    DerivativeJumps = 1,
    DegenerateU = 2,
    DegenerateV = 3,
};

struct SurfEvaluation {
    SurfEvalStatus status = SurfEvalStatus::Ok;
    SurfaceDerivatives result{}; ///< Zeros unless evaluated().
    KnotPosition uPosition = KnotPosition::InsideSpan;
    KnotPosition vPosition = KnotPosition::InsideSpan;
    /// In the order of SurfaceDerivatives: false where the patches that meet on a knot line were compared and differ.
    std::array<bool, 6> sameValueFlags{true, true, true, true, true, true};
    std::array<bool, 6> sameDirectionFlags{true, true, true, true, true, true};

    bool evaluated() const { return status == SurfEvalStatus::Ok || status == SurfEvalStatus::DerivativeJumps; }
};

/// On a knot line a point alone comes from the patch before the line, a point with derivatives from the patch after it.
SurfEvaluation nurbsSurfEvaluate(const PatchSurf& surf, double u, double v, DerivativeRequest derivativeRequest,
                                 const NurbsTolerances& tolerances);

} // namespace tessara::mesher
