#pragma once

#include "mesher/nurbs/power_basis.h"
#include "mesher/nurbs/surf_data.h"

namespace tessara::mesher {

/// A surface point with its partial derivatives; those not asked for are zero.
struct SurfaceDerivatives {
    Point3 point;
    Vector3 su;
    Vector3 sv;
    Vector3 suu;
    Vector3 svv;
    Vector3 suv;
};

/// Evaluates a patch; derivatives are with respect to the local parameters s and t.
using PatchKernel = SurfaceDerivatives (*)(const Patch& patch, double s, double t, DerivativeRequest request);

/// The kernel for a position on the patch. It ignores a parameter that the position fixes at 0 or 1.
PatchKernel patchKernel(bool rational, Local s, Local t);

} // namespace tessara::mesher
