/*
 * Checks the conversion table of the unit systems against values worked out independently of it.
 * The first test rebuilds the SI factor of each quantity in each system as a product of powers of
 * five base scales. The second converts sample values between systems, including temperatures, and
 * pins the answers for indices that name no system or quantity. Each test builds its own table, so
 * they share no state.
 */
#include "mesher/loads/units/unit_system.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tessara {
namespace {

using enum Quantity;
using namespace unit_system;

TEST(UnitSystemTable, EveryFactorFollowsFromTheDefinitionsOfInchPoundAndBtu) {
    constexpr double in = 0.0254, ft = 12 * in, lbm = 0.45359237, lbf = lbm * 9.80665, btu = 1055.056, f = 5.0 / 9.0;
    // Length, mass, force, heat and degree of each system, in SI.
    const double bases[kCount][5] = {
        {1, 1, 1, 1, 1},          {1e-2, 1e-3, 1e-5, 1, 1},         {1e-3, 1, 1, 1, 1},
        {ft, lbm, lbf, btu, f},   {in, lbm, lbf, btu, f},           {1e-2, 1e-3, 1e-5, 1e-7, 1},
        {1e-3, 1, 1e-3, 1e-6, 1}, {ft, lbf / ft, lbf, lbf * ft, f}, {in, lbf / in, lbf, lbf * in, f}};
    // The power of each of those in every quantity, in the order of the enumeration.
    const int powers[kQuantityCount][5] = {{1},
                                           {},
                                           {},
                                           {2},
                                           {-1, 0, 0, 1, -1},
                                           {-3, 1},
                                           {1},
                                           {0, 0, 0, 1},
                                           {-2, 0, 0, 1, -1},
                                           {0, 0, 1},
                                           {-1, 0, 1},
                                           {},
                                           {-2, 0, 0, 1},
                                           {-3, 0, 0, 1},
                                           {0, 0, 0, 1},
                                           {1},
                                           {0, 1},
                                           {1, 0, 1},
                                           {4},
                                           {},
                                           {0, 0, 0, 1},
                                           {-2, 0, 1},
                                           {3},
                                           {0, -1, 0, 1, -1},
                                           {-3, 0, 1},
                                           {},
                                           {},
                                           {-2, 0, 1},
                                           {-2, 0, 1},
                                           {0, 0, 0, 0, -1},
                                           {0, 0, 0, 0, 1},
                                           {},
                                           {1},
                                           {3}};
    const UnitSystemTable table;
    for (int system = 0; system < kCount; ++system) {
        for (int q = 0; q < kQuantityCount; ++q) {
            double expected = 1.0;
            for (int base = 0; base < 5; ++base)
                expected *= std::pow(bases[system][base], powers[q][base]);
            const UnitQuantity& quantity = table.system(system).quantity(static_cast<Quantity>(q));
            // Dividing by the expected factor makes the tolerance relative, which factors many
            // powers of ten apart need.
            EXPECT_NEAR(quantity.factor() / expected, 1.0, 5e-6) << quantity.name() << " in system " << system;
        }
    }
}

// The expected values carry the rounding of the table's factors: 0.006894755 passes, where
// 0.006894757 from the definitions would be too far off for EXPECT_DOUBLE_EQ. A temperature is
// scaled and shifted, 100 * 9 / 5 + 32 = 212, but an expansion per degree is scaled alone. Equal
// systems hand the value back even for the index kCount; otherwise an unknown index or quantity
// gives 0.
TEST(UnitSystemTable, ConvertsTemperaturesWithTheirOffsetAndUnknownsToZero) {
    const struct {
        int from, to;
        Quantity quantity;
        double value, expected;
    } cases[] = {
        {kInch, kMillimetre, Stress, 1.0, 0.006894755},
        {kMetre, kInch, Temperature, 100.0, 212.0},
        {kFoot, kMetre, Temperature, 212.0, 100.0},
        {kFoot, kInch, Temperature, 50.0, 50.0},
        {kMetre, kFoot, ThermalExpansion, 1.0, 0.5555556},
        {kCount, kCount, Stress, 5.0, 5.0},
        {kInch, kCount, Stress, 5.0, 0.0},
        {-1, kMetre, Stress, 5.0, 0.0},
        {kInch, kMetre, static_cast<Quantity>(kQuantityCount), 5.0, 0.0},
    };
    const UnitSystemTable table;
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(table.convert(c.from, c.to, c.quantity, c.value), c.expected) << c.from << " to " << c.to;
}

} // namespace
} // namespace tessara
