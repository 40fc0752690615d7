/*
 * Evaluates a polynomial or rational patch with its partial derivatives, using code specialised
 * for where the point lies. patchKernel picks a function from a table by rationality and by the
 * position in s and t. That function turns the derivative request into a template argument, and
 * evaluatePatch then runs Horner's rule along each line in s and feeds the results into Horner's
 * rule in t. Rational patches finish with a division by the weight.
 */
#include "mesher/nurbs/patch_kernels.h"

#include <algorithm>

namespace tessara::mesher {
namespace {

template <bool Rational, Local S, Local T, int Derivatives>
SurfaceDerivatives evaluatePatch(const Patch& patch, double s, double t) {
    // Every line is a polynomial in s; its value and derivatives are the coefficients of three polynomials in t.
    Horner<T, Derivatives> value(t);
    // The mixed derivative is the first t derivative of this polynomial, so it needs one order
    // less than `value`; the second s derivative needs only its value in t.
    Horner<T, std::max(Derivatives - 1, 0)> firstInS(t);
    Horner<T, 0> secondInS(t);
    for (int j = value.firstTerm(patch.orderV); j < patch.orderV; ++j) {
        const auto line = Horner<S, Derivatives>::of(patch.line(j), s);
        value.push(line.value());
        if constexpr (Derivatives >= 1)
            firstInS.push(line.first());
        if constexpr (Derivatives >= 2)
            secondInS.push(line.second());
    }

    // Derivatives that were not requested were never accumulated and read as zero here.
    const Homogeneous h = value.value(), hs = firstInS.value(), ht = value.first();
    const Homogeneous hss = secondInS.value(), htt = value.second(), hst = firstInS.first();
    // The weight is taken to be 1 throughout, so the coordinates and their derivatives are already
    // final.
    if constexpr (!Rational)
        return {{h.x, h.y, h.z}, hs.xyz(), ht.xyz(), hss.xyz(), htt.xyz(), hst.xyz()};

    // The quotient rule: each derivative of w S is solved for its highest derivative of S.
    const double inverseWeight = 1.0 / h.w;
    // The weight at the evaluated point must not be zero.
    const Vector3 point = h.xyz() * inverseWeight;
    SurfaceDerivatives d{};
    d.point = asPoint3(point);
    if constexpr (Derivatives >= 1) {
        // From (w S)' = w' S + w S'. With w = 2, w' = 1, w S = 6 and (w S)' = 5, the point is 3
        // and the derivative (5 - 3 * 1) / 2 = 1.
        d.su = (hs.xyz() - point * hs.w) * inverseWeight;
        d.sv = (ht.xyz() - point * ht.w) * inverseWeight;
    }
    if constexpr (Derivatives >= 2) {
        // These reuse d.su and d.sv, which must therefore be computed first. The factor 2 comes
        // from differentiating the product twice; in the mixed case the two cross terms differ and
        // are subtracted separately.
        d.suu = (hss.xyz() - point * hss.w - d.su * (2.0 * hs.w)) * inverseWeight;
        d.svv = (htt.xyz() - point * htt.w - d.sv * (2.0 * ht.w)) * inverseWeight;
        d.suv = (hst.xyz() - point * hst.w - d.sv * hs.w - d.su * ht.w) * inverseWeight;
    }
    return d;
}

template <bool Rational, Local S, Local T>
SurfaceDerivatives kernel(const Patch& patch, double s, double t, DerivativeRequest request) {
    if (request == DerivativeRequest::Point)
        return evaluatePatch<Rational, S, T, 0>(patch, s, t);
    if (request == DerivativeRequest::First)
        return evaluatePatch<Rational, S, T, 1>(patch, s, t);
    return evaluatePatch<Rational, S, T, 2>(patch, s, t);
}

// In these names 0 and 1 mark a parameter fixed at that end, S and T a general one.
constexpr PatchKernel nurbsPatchEval00 = kernel<false, Local::Zero, Local::Zero>;
constexpr PatchKernel nurbsPatchEval01 = kernel<false, Local::Zero, Local::One>;
constexpr PatchKernel nurbsPatchEval0T = kernel<false, Local::Zero, Local::General>;
constexpr PatchKernel nurbsPatchEval10 = kernel<false, Local::One, Local::Zero>;
constexpr PatchKernel nurbsPatchEval11 = kernel<false, Local::One, Local::One>;
constexpr PatchKernel nurbsPatchEval1T = kernel<false, Local::One, Local::General>;
constexpr PatchKernel nurbsPatchEvalS0 = kernel<false, Local::General, Local::Zero>;
constexpr PatchKernel nurbsPatchEvalS1 = kernel<false, Local::General, Local::One>;
constexpr PatchKernel nurbsPatchEvalST = kernel<false, Local::General, Local::General>;

constexpr PatchKernel nurbsRatPatchEval00 = kernel<true, Local::Zero, Local::Zero>;
constexpr PatchKernel nurbsRatPatchEval01 = kernel<true, Local::Zero, Local::One>;
constexpr PatchKernel nurbsRatPatchEval0T = kernel<true, Local::Zero, Local::General>;
constexpr PatchKernel nurbsRatPatchEval10 = kernel<true, Local::One, Local::Zero>;
constexpr PatchKernel nurbsRatPatchEval11 = kernel<true, Local::One, Local::One>;
constexpr PatchKernel nurbsRatPatchEval1T = kernel<true, Local::One, Local::General>;
constexpr PatchKernel nurbsRatPatchEvalS0 = kernel<true, Local::General, Local::Zero>;
constexpr PatchKernel nurbsRatPatchEvalS1 = kernel<true, Local::General, Local::One>;
constexpr PatchKernel nurbsRatPatchEvalST = kernel<true, Local::General, Local::General>;

/// By rationality, position in s and position in t.
constexpr PatchKernel kPatchKernels[2][3][3] = {{{nurbsPatchEval00, nurbsPatchEval01, nurbsPatchEval0T},
                                                 {nurbsPatchEval10, nurbsPatchEval11, nurbsPatchEval1T},
                                                 {nurbsPatchEvalS0, nurbsPatchEvalS1, nurbsPatchEvalST}},
                                                {{nurbsRatPatchEval00, nurbsRatPatchEval01, nurbsRatPatchEval0T},
                                                 {nurbsRatPatchEval10, nurbsRatPatchEval11, nurbsRatPatchEval1T},
                                                 {nurbsRatPatchEvalS0, nurbsRatPatchEvalS1, nurbsRatPatchEvalST}}};

} // namespace

// The enum values serve as indices, so the order of Local and of the table must agree: (true, One,
// General) reads [1][1][2], which is nurbsRatPatchEval1T.
PatchKernel patchKernel(bool rational, Local s, Local t) {
    return kPatchKernels[rational][static_cast<int>(s)][static_cast<int>(t)];
}

} // namespace tessara::mesher
