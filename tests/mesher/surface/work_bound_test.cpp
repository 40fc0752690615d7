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

TEST(WorkBound, CountsAPlaneFaceWholeAndACurvedOneByWhatItsLoopsEnclose) {
    // A cylinder's wall closes on itself and encloses no vector area, and the holes in the ends count against them; a
    // cone's mantle encloses its base.
    struct Case {
        const char* name;
        Solid solid;
        double area;
    };
    constexpr double kPi = std::numbers::pi;
    const Case cases[] = {
        {"holed block", holedBlock(10, 8, 4, 2), 304 - 8 * kPi},
        {"cylinder", cylinder(3, 10), 18 * kPi},
        {"tube", tube(5, 3, 10), 32 * kPi},
        {"cone", cone(4, 0, 8), 32 * kPi},
    };
    const double perArea = countedArea(box(10, 8, 4)) / 304;
    for (const Case& c : cases)
        EXPECT_NEAR(countedArea(c.solid) / perArea, c.area, 0.003 * c.area) << c.name;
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
