// The estimate of the boundary triangles that an element size asks for, on which a run refuses a size too fine.

#include "mesher/attributes/work_bound.h"
#include "tests/support/solids/solids.h"
#include "tests/support/surface_run.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tessara::mesher {
namespace {

using namespace tessara::testing;

double estimateOf(const SurfaceRun& run) {
    return estimateBoundaryTriangles(cellClosure(*run.model().getRegion(), kFaceDimension));
}

/// The count times the squared element size: the area counted, up to the constant of the estimate.
double countedArea(const Solid& solid) {
    const SurfaceRun run(solid.askew().model());
    const double size = getMesherParameter(Parameter::ElementSize);
    return estimateOf(run) * size * size;
}

TEST(WorkBound, CountsEveryFaceOfAPlaneOrOfRevolutionWhole) {
    // Walls that close on themselves, caps about a pole or an apex, and holes that count against the faces they pierce.
    struct Case {
        const char* name;
        Solid solid;
        double area;
    };
    constexpr double kPi = std::numbers::pi;
    const Case cases[] = {
        {"holed block", holedBlock(10, 8, 4, 2), 304 + 8 * kPi},
        {"cylinder", cylinder(3, 10), 78 * kPi},
        {"tube", tube(5, 3, 10), 192 * kPi},
        {"cone", cone(4, 0, 8), 16 * kPi + 4 * kPi * std::sqrt(80.0)},
        {"frustum", cone(4, 2, 6), 20 * kPi + 6 * kPi * std::sqrt(40.0)},
        {"sphere", sphere(5), 100 * kPi},
        {"ball with a flat", sphere(5).cut(box(10, 10, 2).moved({-5, -5, 4})), 99 * kPi},
    };
    const double perArea = countedArea(box(10, 8, 4)) / 304;
    for (const Case& c : cases)
        EXPECT_NEAR(countedArea(c.solid) / perArea, c.area, 0.003 * c.area) << c.name;
}

TEST(WorkBound, RefusesAFineShaftOnItsWallBeforeAnyFaceIsMeshed) {
    // The ends alone ask for less than the most a run makes; the wall ten times as much.
    const SurfaceRun run(cylinder(10, 100).model(), 2.99);
    EXPECT_GT(estimateOf(run), kMostBoundaryTriangles);
    EXPECT_EQ(MBE2::getCount(), 0);
}

TEST(WorkBound, NeverCountsMoreTrianglesThanTheFacesAreGiven) {
    for (const auto& [name, solid] : solidsOfEveryKind())
        for (const double slider : {-1.0, 0.0, 1.0, 2.0}) {
            SCOPED_TRACE(name + " at " + std::to_string(slider));
            SurfaceRun run(solid.askew().model(), slider);
            const double estimate = estimateOf(run);
            ASSERT_TRUE(run.meshSurface());
            EXPECT_GT(estimate, 0.0);
            EXPECT_LE(estimate, MBE2::getCount());
        }
}

} // namespace
} // namespace tessara::mesher
