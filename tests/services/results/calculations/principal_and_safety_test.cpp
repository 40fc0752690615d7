/*
 * Checks the principal values of single tensors, then the safety factors that several failure
 * theories derive from them. The safety tests chain two calculations: stress rows go through the
 * principal calculation, its set is stored, and each theory reads one or two columns of that set
 * by id. A factor is the limit divided by the stress, and the margin is the factor less 1. A
 * stress that is not a number has to stay so through the whole chain.
 */
#include "services/results/strain_stress/principal_values.h"
#include "tests/services/results/calculations/calculation_fixture.h"

#include <cmath>
#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace results;
using ::testing::DoubleNear;
using ::testing::Each;
using ::testing::IsNan;
using ::testing::Pointwise;

/// The tensor with these principal values along three oblique axes.
Tensor turned(const std::array<double, 3>& principal) {
    // The axes are at right angles to each other and each has length 7, hence the division of
    // their products by 49.
    constexpr double kAxes[3][3] = {{2, 3, 6}, {3, -6, 2}, {6, 2, -3}};
    constexpr int kPairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 0}};
    Tensor tensor{};
    for (int c = 0; c < 6; ++c)
        for (int k = 0; k < 3; ++k)
            tensor[c] += principal[k] * kAxes[k][kPairs[c][0]] * kAxes[k][kPairs[c][1]] / 49.0;
    return tensor;
}

TEST(PrincipalValues, KnownTensorsGiveTheirRootsInDescendingOrder) {
    const struct {
        Tensor stress;
        PrincipalValues expected;
        // Differs by case because rounding moves a double root of a cubic much further than a
        // single one, so the turned tensor with two equal roots gets the widest.
        double tolerance;
    } cases[] = {
        {turned({-20, 100, 30}), {100, 30, -20, 120, std::sqrt(10900.0), 60}, 1e-7},
        {turned({100, 0, 0}), {100, 0, 0, 100, 100, 50}, 1e-3},
        {{0, 0, 5, 10, 0, 0}, {10, 5, -10, 20, std::sqrt(325.0), 10}, 1e-12},
        {{7, 7, 7, 0, 0, 0}, {7, 7, 7, 0, 0, 0}, 0},
        // as small as the smallest loads make them, and none at all
        {{1e-21, 0, 0, 0, 1e-21, 0}, {1e-21, 1e-21, -1e-21, 2e-21, 2e-21, 1e-21}, 1e-31},
        {{0, 0, 0, 0, 0, 0}, {}, 0},
    };
    for (const auto& c : cases)
        EXPECT_THAT(principalStressValues(c.stress), Pointwise(DoubleNear(c.tolerance), c.expected));
    // Strains carry the full shear angle, so a shear of 2 gives principal strains of 1 and -1, and
    // the maximum shear is their whole difference, where for stresses it is half.
    EXPECT_THAT(principalStrainValues({0, 0, 0, 0, 2, 0}),
                Pointwise(DoubleNear(1e-9), PrincipalValues{1, 0, -1, 2, std::sqrt(3.0), 2}));
    EXPECT_THAT(principalStressValues({0, NAN, 0, 0, 0, 0}), Each(IsNan()));
}

class Safety : public CalculationTest {
protected:
    /// The principal values of a tension of 100, a compression of 100, a shear of 50, and no number.
    ObjectId addPrincipalSet() {
        auto calcs = createObject<ITSPrincipalCalcs>(ClassId::PrincipalStrainStressCalcs);
        // The rows become principal values of 100, 0, 0, then 0, 0, -100, then 50, 0, -50, and a
        // last row that is not a number. Their equivalent stresses are 100, 100 and 86.6, and the
        // maximum shear is 50 in all three.
        calcs->setInput(
            addRows({{100, 0, 0, 0, 0, 0}, {0, -100, 0, 0, 0, 0}, {0, 0, 0, 50, 0, 0}, {NAN, 0, 0, 0, 0, 0}}));
        return addObject(calcs->principalStresses());
    }

    static void expectFactors(const std::unique_ptr<ResultSet>& set, const std::array<double, 3>& factors) {
        ASSERT_TRUE(set);
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(set->getRow(row)[safety_column::kFactor], factors[row], 1e-12);
            EXPECT_NEAR(set->getRow(row)[safety_column::kMargin], factors[row] - 1, 1e-12);
        }
        EXPECT_THAT(set->getRow(3)[safety_column::kFactor], IsNan());
    }
};

TEST_F(Safety, EachTheoryRatesTensionCompressionAndShear) {
    using namespace principal_column;
    const ObjectId principal = addPrincipalSet();
    const auto rate = [&](std::unique_ptr<ITSSafetyCalcs> calcs, std::int16_t column) {
        calcs->setLimit(200);
        calcs->setInput(principal, column);
        return calcs->calculate();
    };
    // The compression has a largest principal value of 0, and its factor must still be finite.
    expectFactors(rate(createObject<ITSSafetyCalcs>(ClassId::MaxTensileStressCalcs), kLargest),
                  {2, 10.001000100010002, 4});
    expectFactors(rate(createObject<ITSSafetyCalcs>(ClassId::MaxEquivStressCalcs), kEquivalent),
                  {2, 2, 4 / std::sqrt(3.0)});
    auto shear = createObject<ITSMaxShearCalcs>(ClassId::MaxShearStressCalcs);
    // Halves the limit of 200 to 100, against a maximum shear of 50 in each row.
    shear->setLimitFactor(0.5);
    expectFactors(rate(std::move(shear), kMaxShear), {2, 2, 2});

    auto mohr = createObject<ITSCoulombMohrCalcs>(ClassId::CoulombMohrStressCalcs);
    mohr->setTensileLimit(200);
    mohr->setCompressiveLimit(-500);
    mohr->setTensileInput(principal, kLargest);
    mohr->setCompressiveInput(principal, kSmallest);
    // The used shares of both limits add up: the shear takes 50 / 200 + 50 / 500 = 0.35, and the
    // factor is the inverse.
    expectFactors(mohr->calculate(), {2, 5, 1 / 0.35});
}

TEST_F(Safety, InputsThatDoNotFitGiveNoSet) {
    const ObjectId principal = addPrincipalSet();
    // The tensile input stays the same and the compressive side varies: a limit of 0, no set, an
    // unknown id, a column before the first or after the last of six, and a set with one row
    // against four.
    const struct {
        double limit;
        ObjectId set;
        std::int16_t column;
    } cases[] = {{0, principal, 0},   {-1, 0, 0},         {-1, 999, 0},
                 {-1, principal, -1}, {-1, principal, 6}, {-1, addRows({{1}}), 0}};
    for (const auto& c : cases) {
        auto mohr = createObject<ITSCoulombMohrCalcs>(ClassId::CoulombMohrStressCalcs);
        mohr->setTensileInput(principal, 0);
        mohr->setCompressiveLimit(c.limit);
        mohr->setCompressiveInput(c.set, c.column);
        EXPECT_FALSE(mohr->calculate()) << c.limit << ' ' << c.set << ' ' << c.column;
    }
}

} // namespace
} // namespace tessara::testing
