/*
 * Checks the surface kernel from a control net to patches, and from there to points, derivatives,
 * normals and closest points. The reference is again de Boor's scheme, run along chosen directions
 * in the parameter plane, or simple shapes such as a fold, a sphere and a tube. Further tests pin
 * the reported knot errors, the array sizes, and what copying, converting and clamping keep of a
 * surface.
 */
#include "mesher/nurbs/surf_clamp.h"
#include "mesher/nurbs/surf_conversion.h"
#include "mesher/nurbs/surf_eval.h"
#include "mesher/nurbs/surf_evaluation.h"
#include "tests/mesher/nurbs/kernel_fixtures.h"

namespace tessara::testing {
namespace {

using namespace mesher;

PatchSurf patchesOf(const FakeNurbsSurfData& data) {
    // A fixture that does not prepare throws here, which fails the test that made it.
    return createSurfEval()->prepare(controlSurf(data), kKnotTol).value(); // NOLINT(bugprone-unchecked-optional-access)
}

// Compares on a grid of breakpoints and random parameters, with new random v values for each u. A
// failing ASSERT leaves just this function, at the first bad station, so one error does not flood
// the output.
void expectSameSurface(const PatchSurf& surf, const FakeNurbsSurfData& data, double pointTol) {
    RandomNets random;
    for (double u : random.stations(surf.uBreakpoints))
        for (double v : random.stations(surf.vBreakpoints)) {
            const auto kernel = [&](DerivativeRequest request) {
                return nurbsSurfEvaluate(surf, u, v, request, kTolerances).result;
            };
            const Derivatives alongU = deBoor(data, {u, v}, {1, 0}), alongV = deBoor(data, {u, v}, {0, 1});
            const SurfaceDerivatives first = kernel(DerivativeRequest::First), all = kernel(DerivativeRequest::Second);
            // The point has to come out right whichever derivatives were requested with it.
            ASSERT_LT(std::max({error(kernel(DerivativeRequest::Point).point, alongU.point),
                                error(first.point, alongU.point), error(all.point, alongU.point)}),
                      pointTol)
                << u << ' ' << v;
            // The reference gives derivatives along a line, so the mixed one is reached through
            // the diagonal: the second derivative along (1, 1) is suu + 2 suv + svv. As suu and
            // svv are checked by themselves, an error left in the sum belongs to suv.
            ASSERT_LT(
                std::max({error(first.su, alongU.first), error(first.sv, alongV.first), error(all.su, alongU.first),
                          error(all.sv, alongV.first), error(all.suu, alongU.second), error(all.svv, alongV.second),
                          error(all.suu + all.suv * 2 + all.svv, deBoor(data, {u, v}, {1, 1}).second)}),
                1e-8)
                << u << ' ' << v;
        }
}

TEST(NurbsSurfKernel, AgreesWithDeBoor) {
    RandomNets random;
    for (int degreeU = 1; degreeU <= 5; ++degreeU)
        for (int degreeV = 1; degreeV <= 5; ++degreeV)
            for (bool rational : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "degrees " << degreeU << ", " << degreeV);
                const FakeNurbsCurveData alongU = random.curve(degreeU, rational, 4);
                // The number of v spans, 1 + degreeU % 3, varies from 1 to 3, so the two
                // directions differ in size and a mix-up of u and v would show.
                const FakeNurbsSurfData data = random.surface(alongU, random.curve(degreeV, rational, 1 + degreeU % 3));
                const PatchSurf surf = patchesOf(data);
                EXPECT_LE(patchFormLength(surf), createSurfEval()->workSize(controlSurf(data), kKnotTol));
                expectSameSurface(surf, data, 1e-11);
            }
    const FakeNurbsCurveData high = random.curve(14, false, 2);
    const FakeNurbsSurfData data = random.surface(high, random.curve(1, false, 2));
    expectSameSurface(patchesOf(data), data, 1e-8);
}

TEST(NurbsSurfKernel, NamesTheFaultOfAKnotVector) {
    // The vectors are for degree 2 and are tried in each direction beside a good cubic. A range of
    // 1e-9 is no more than the knot tolerance, hence degenerate; an interior knot occurring 3
    // times exceeds the degree. Four knots are fewer than the 6 that order 3 needs, and that error
    // does not name a direction.
    const struct {
        std::vector<double> knots;
        SurfKnotError inU, inV;
    } cases[] = {
        {{0, 0, 0, 1e-9, 1e-9, 1e-9}, SurfKnotError::DegenerateU, SurfKnotError::DegenerateV},
        {{1, 1, 1, 0, 0, 0}, SurfKnotError::DecreasingU, SurfKnotError::DecreasingV},
        {{0, 0, 0, 1, 1, 1, 2, 2, 2}, SurfKnotError::RepeatedU, SurfKnotError::RepeatedV},
        {{0, 0, 1, 1}, SurfKnotError::Malformed, SurfKnotError::Malformed},
        {{0, 1, 2, 3, 4, 5}, SurfKnotError::None, SurfKnotError::None}, // well formed, but unclamped
    };
    RandomNets random;
    const FakeNurbsCurveData good = random.curve(3, false);
    for (const auto& [knots, inU, inV] : cases)
        for (bool alongU : {true, false}) {
            const FakeNurbsCurveData bad = random.curveOn(knots, 2, false);
            ControlSurf surf = controlSurf(alongU ? random.surface(bad, good) : random.surface(good, bad));
            EXPECT_EQ(nurbsSurfWorkSizes(surf, kKnotTol).error, alongU ? inU : inV);
            // This holds for the unclamped vector too: its sizes can be computed, but it is not
            // converted as it stands, nor with the clamping flags raised.
            EXPECT_FALSE(createSurfEval()->prepare(surf, kKnotTol));
            surf.needsClampingU = surf.needsClampingV = true;
            EXPECT_FALSE(createSurfEval()->prepare(surf, kKnotTol));
        }
}

TEST(NurbsSurfKernel, SizesTheArraysOfTheConversionFromTheKnots) {
    const std::vector<double> bezier{0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<double> twoSpans{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    // The 122 reals of the last row are the knots after insertion, 9 + 3 and 8, then 8 * 4 control
    // points of 3 reals and 6 for the box: 20 + 96 + 6. Its patch form has two patches of 4 * 4
    // vectors and 3 + 2 breakpoints, 96 + 5 = 101.
    const struct {
        std::vector<double> uKnots;
        bool rational;
        std::size_t copyLength, patchLength, intWorkLength, realWorkLength, patchForm;
    } cases[] = {
        // One bicubic patch: the knots, 16 control points of 3 reals and the box make 70.
        {bezier, false, 70, 70, 4, 98, 4 * 4 * 3 + 4},
        {bezier, true, 86, 86, 4, 98, 4 * 4 * 4 + 4},
        // An interior knot of multiplicity 1: 3 insertions, one more than the conversion makes.
        {twoSpans, false, 122, 122, 4, 100, 8 * 4 * 3 + 5},
    };
    RandomNets random;
    for (const auto& [uKnots, rational, copyLength, patchLength, intWorkLength, realWorkLength, patchForm] : cases) {
        const FakeNurbsSurfData data =
            random.surface(random.curveOn(uKnots, 3, rational), random.curveOn(bezier, 3, rational));
        const SurfWorkSizes sizes = nurbsSurfWorkSizes(controlSurf(data), kKnotTol);
        EXPECT_EQ(sizes.error, SurfKnotError::None);
        EXPECT_EQ(sizes.copyLength, copyLength);
        EXPECT_EQ(sizes.patchLength, patchLength);
        EXPECT_EQ(sizes.intWorkLength, intWorkLength);
        EXPECT_EQ(sizes.realWorkLength, realWorkLength);
        EXPECT_EQ(patchFormLength(patchesOf(data)), patchForm);
    }
}

TEST(NurbsSurfKernel, CarriesItsDescriptorThroughConversion) {
    RandomNets random;
    ControlSurf source = controlSurf(random.surface(random.curve(3, true), random.curve(2, true)));
    // The two pairs are opposites, so swapping the directions, or one pair for the other, would be
    // noticed.
    source.descriptor.declaredClosed = {true, false};
    source.descriptor.closedCode = {false, true};
    source.descriptor.sideCode = {1001};
    // The target starts with other degrees, no weights and a box of its own, so anything that
    // copySurf left behind would show. The old box in particular must go, because it bounds poles
    // that are no longer there.
    ControlSurf copy = controlSurf(random.surface(random.curve(1, false, 1), random.curve(1, false, 1)));
    surfControlBox(copy);
    copySurf(source, copy);
    const auto evaluator = createSurfEval();
    const PatchSurf patches = evaluator->prepare(copy, kKnotTol).value();
    EXPECT_TRUE(patches.descriptor.rational);
    EXPECT_TRUE(patches.descriptor.declaredClosed.u && !patches.descriptor.declaredClosed.v);
    EXPECT_TRUE(!patches.descriptor.closedCode.u && patches.descriptor.closedCode.v);
    EXPECT_EQ(patches.descriptor.sideCode.digits, 1001);
    EXPECT_EQ(patches.coefficients, evaluator->prepare(source, kKnotTol).value().coefficients);
    EXPECT_FALSE(copy.box.has_value());
}

TEST(NurbsSurfKernel, ReportsACreaseAndParametersOutOfRange) {
    // The profile turns at u = 1 from direction (1, 0, 0) to (0, 1, 0), and the extrusion adds (0,
    // 0, 3) along v.
    const PatchSurf fold = patchesOf(extruded(bspline(1, {0, 0, 1, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 3));
    const auto at = [&](double u, double v) {
        return nurbsSurfEvaluate(fold, u, v, DerivativeRequest::First, kTolerances);
    };
    const SurfEvaluation crease = at(1, 0.5);
    EXPECT_EQ(crease.status, SurfEvalStatus::DerivativeJumps);
    EXPECT_EQ(crease.uPosition, KnotPosition::Interior);
    // The one flag that is down belongs to su, which changes at the crease; the point and sv are
    // the same on both sides.
    EXPECT_EQ(crease.sameValueFlags, (std::array{true, false, true, true, true, true}));
    const auto onCrease = createSurfEval()->pointNormalAt(fold, kTolerances, {1, 0.5});
    ASSERT_TRUE(onCrease.has_value());
    // The normal is the cross product of su and sv, not scaled to length 1. The side after the
    // crease counts: (0, 1, 0) x (0, 0, 3) = (3, 0, 0), where the side before it would give (0,
    // -3, 0).
    EXPECT_EQ(onCrease->normal, Vector3(3, 0, 0));
    // Both parameters are outside here, and u is the one reported.
    EXPECT_EQ(at(-1, 2).status, SurfEvalStatus::UOutOfRange);
    EXPECT_EQ(at(2, 2).status, SurfEvalStatus::VOutOfRange);
}

TEST(NurbsSurfKernel, ClampingKeepsThePointsOfTheDomain) {
    RandomNets random;
    // Ten uniform knots of degree 3 define the surface from knots[3] to knots[6], that is for u
    // from 3 to 6. Both v vectors give 2 to 4 at degree 2, the second being clamped already.
    const FakeNurbsCurveData alongU = random.curveOn({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, true);
    for (const std::vector<double>& vKnots : {std::vector<double>{0, 1, 2, 3, 4, 5, 6}, {2, 2, 2, 3, 4, 4, 4}}) {
        const FakeNurbsSurfData data = random.surface(alongU, random.curveOn(vKnots, 2, true));
        ControlSurf surf = controlSurf(data);
        ASSERT_EQ(nurbsSurfClamp(surf, {3, 6}, {2, 4}, kKnotTol), SurfClampError::None);
        EXPECT_EQ(surf.uKnots.values, (std::vector<double>{3, 3, 3, 3, 4, 5, 6, 6, 6, 6}));
        expectSameSurface(nurbsSurfToPatches(surf, kKnotTol).value(), data, 1e-12);

        // A clamp changes the surface in place, so each attempt starts from a new copy.
        const auto clampTo = [&](Interval u, Interval v) {
            surf = controlSurf(data);
            return nurbsSurfClamp(surf, u, v, kKnotTol);
        };
        // A part of the domain is refused here, although the curve clamp accepts one. A start
        // before the domain gets an error of its own: 1.5, between two knots, is reported as an
        // insertion and 0, on a knot, as a trim.
        EXPECT_EQ(clampTo({3.5, 6}, {2, 4}), SurfClampError::UnusableU);
        EXPECT_EQ(clampTo({3, 6}, {2, 3}), SurfClampError::UnusableV);
        EXPECT_EQ(clampTo({1.5, 6}, {2, 4}), SurfClampError::InsertUStart);
        EXPECT_EQ(clampTo({0, 9}, {2, 4}), SurfClampError::TrimUStart);
    }
}

TEST(NurbsSurfKernel, FindsTheClosestPointOfASphereInEveryMode) {
    const auto evaluator = createSurfEval();
    PatchSurf sphere = patchesOf(nurbsSphere(2, 100));
    sphere.descriptor.sideCode = {1100};
    RandomNets random;
    for (int i = 0; i < 100; ++i) {
        const Uv uv{random.uniform(100.05, 100.95), random.uniform(100.15, 100.85)};
        // The offsets keep the start inside the parameter range, 100 to 101, and near the
        // solution, because Refine has no grid to fall back on.
        const Uv nearby{uv.u + 0.04, uv.v - 0.04};
        const Point3 foot = *evaluator->pointAt(sphere, kTolerances, uv);
        const SurfacePoint start{nearby, *evaluator->pointAt(sphere, kTolerances, nearby)};
        for (StartMode mode : {StartMode::Grid, StartMode::GivenThenGrid, StartMode::Refine}) {
            const auto found = evaluator->closestPoint(sphere, kTolerances, start, foot.scaled(1.1), mode);
            EXPECT_LT(found.value().point.distance(foot), 1e-7);
        }
    }

    // At v = 101 the side shrinks to the point (0, 0, 2), where any u is an equally good answer.
    // Refine has to keep the u it was given, while Grid ignores the start and settles on 100.5.
    const SurfacePoint onPole{{100.3, 101}, {0, 0, 2}};
    EXPECT_EQ(evaluator->closestPoint(sphere, kTolerances, onPole, onPole.point, StartMode::Refine)->uv.u, 100.3);
    EXPECT_EQ(evaluator->closestPoint(sphere, kTolerances, onPole, onPole.point, StartMode::Grid)->uv.u, 100.5);
}

TEST(NurbsSurfKernel, StopsAtASideButCrossesASeam) {
    const auto evaluator = createSurfEval();
    const PatchSurf tube = patchesOf(extruded(quarterCircles(1, 4), 2));
    const auto startPoint = evaluator->pointAt(tube, kTolerances, {0.02, 0.5});
    ASSERT_TRUE(startPoint.has_value());
    // The start lies just after the seam at u = 0, at half the height.
    const SurfacePoint start{{0.02, 0.5}, *startPoint};
    const auto closest = [&](const Point3& query, StartMode mode) {
        return evaluator->closestPoint(tube, kTolerances, start, query, mode);
    };
    // The query is above the tube, which ends at z = 2, so the closest point is on that side and
    // the offset to it is not along the normal. Refine alone gives no answer for it.
    const auto atSide = closest({0.6, 0.8, 3}, StartMode::GivenThenGrid);
    ASSERT_TRUE(atSide.has_value());
    EXPECT_LT(atSide->point.distance({0.6, 0.8, 2}), 1e-7);
    EXPECT_FALSE(closest({0.6, 0.8, 3}, StartMode::Refine));
    // This point lies on the tube just before the seam, so the search from u = 0.02 has to pass
    // from one end of the range to the other.
    const auto across = closest({0.8, -0.6, 1}, StartMode::GivenThenGrid);
    ASSERT_TRUE(across.has_value());
    EXPECT_LT(across->point.distance({0.8, -0.6, 1}), 1e-7);
    // A point of the seam stays on the side from which it was approached.
    const auto onSeam = closest({1, 0, 1}, StartMode::Refine);
    ASSERT_TRUE(onSeam.has_value());
    EXPECT_LT(onSeam->uv.u, 1e-8);
}

} // namespace
} // namespace tessara::testing
