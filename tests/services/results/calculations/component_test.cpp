/*
 * Checks the strains, stresses and error estimate computed from nodal displacements against values
 * worked out by hand. A test sets the fixture's fields to shape the mesh, the material and the
 * heating, then passes a displacement function to calculate(), which builds all the inputs anew,
 * runs the calculation and returns it for its results to be read. The fields keep their values
 * between calls, so a test that calculates more than once changes or resets them itself. The
 * expected stresses come from the expected strains through stressOf().
 */
#include "interfaces/material.h"
#include "interfaces/mesh.h"
#include "interfaces/temperature_record.h"
#include "mesher/loads/units/quantity.h"
#include "tests/services/results/calculations/calculation_fixture.h"

#include <cmath>
#include <gmock/gmock.h>
#include <map>

namespace tessara::testing {
namespace {

using Row = std::vector<double>;
using Field = std::function<Row(double x, double y, double z)>;
using ::testing::DoubleNear;
using ::testing::Pointwise;

constexpr double kModulus = 2e5;
constexpr double kNu = 0.25;
constexpr double kExpansion = 1e-5;

Row toRow(std::span<const double> values) {
    return {values.begin(), values.end()};
}

/// Two tetrahedra of volume 1 on either side of the plane z = 0, in millimetres, and a node of neither.
class Components : public CalculationTest {
protected:
    std::unique_ptr<ITSComponentCalcs> calculate(const Field& displacement) {
        auto calcs = createObject<ITSComponentCalcs>(ClassId::ComponentStrainStressCalcs);
        // The mesh comes first because addMesh() fills points, and the displacement rows below are
        // made from them, one per node.
        calcs->setMesh(addMesh());
        std::vector<Row> rows;
        rows.reserve(points.size());
        for (const auto [x, y, z] : points)
            rows.push_back(displacement(x, y, z));
        rows.resize(rows.size() - missingRows);
        calcs->setSolution(addRows(rows));
        calcs->setMaterial(addMaterial());
        auto temperatures = createObject<TemperatureRecord>(ClassId::TemperatureRecord);
        // The record is in inch units and the calculation in millimetres, so the temperatures must
        // be converted on the way: a heating of 100 is stored as a rise from 68 to 248, which is
        // 180 Fahrenheit degrees.
        temperatures->setUnitSystem(unit_system::kInch);
        temperatures->setFirstTemperature(68.0);
        temperatures->setSecondTemperature(68.0 + 1.8 * heating);
        calcs->setTemperatures(addObject(std::move(temperatures)));
        calcs->setUnitSystem(unit_system::kMillimetre);
        calcs->requestStrains();
        calcs->requestStresses();
        calcs->requestErrorEstimate();
        calcs->calculate();
        return calcs;
    }

    static constexpr int kLoneNode = 5;
    std::vector<Xyz> points;
    std::size_t nodesPerElement = kTet10NodeCount;
    // Shifts the midside nodes off their straight edges; 0 keeps the edges straight, and the
    // corners stay in place either way.
    double bulge = 0.0;
    double heating = 0.0;
    double poissonRatio = kNu;
    std::int32_t unitCode = 0;
    std::size_t missingRows = 0;
    double apexHeight = 1.0; ///< of the upper element

private:
    ObjectId addMesh() {
        points = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0.2, 0.3, apexHeight}, {0.5, 0.1, -1}, {9, 9, 9}};
        // The key holds the lower corner first, so the second element finds the midside nodes of
        // the shared face although it runs along some of those edges the other way.
        std::map<std::pair<int, int>, int> middles;
        MeshElements elements;
        // The lower element lists the base corners in the opposite order because its apex is below
        // them. That keeps both signed volumes positive: the triple product of the edges from
        // corner 0 is 6 for each.
        for (std::vector<std::int32_t> nodes : {std::vector{0, 1, 2, 3}, std::vector{0, 2, 1, 4}}) {
            for (const auto [i, j] : kTet10EdgeCorners) {
                const Xyz a = points[nodes[i]], b = points[nodes[j]];
                const auto [middle, isNew] = middles.emplace(std::minmax(nodes[i], nodes[j]), points.size());
                if (isNew)
                    points.push_back({(a[0] + b[0]) / 2 + bulge * i, (a[1] + b[1]) / 2 - bulge * j, (a[2] + b[2]) / 2});
                nodes.push_back(middle->second);
            }
            elements.push_back(createObject<TSmeshElement>(ClassId::MeshElement));
            // With 4 nodes the elements keep their corners alone, while the midside nodes stay in
            // the mesh with no element using them.
            elements.back()->setNodeIndices(std::span(nodes).first(nodesPerElement));
        }
        MeshNodes nodes;
        for (const Xyz& point : points)
            nodes.emplace_back(createObject<TSmeshNode>(ClassId::MeshNode))->setCoordinates(point);
        auto mesh = createObject<TSmesh>(ClassId::Mesh);
        mesh->setNodesAndElements(std::move(nodes), std::move(elements));
        return addObject(std::move(mesh));
    }

    ObjectId addMaterial() const {
        auto material = createObject<MaterialObject>(ClassId::Material);
        material->setUnitCode(unitCode);
        // The material takes the modulus in pascals, 2e11, while the stresses expected in
        // millimetre units are in newtons per square millimetre, hence kModulus as it is.
        material->setValue(MaterialProperty::ElasticModulus, kModulus * 1e6);
        material->setValue(MaterialProperty::PoissonRatio, poissonRatio);
        material->setValue(MaterialProperty::ThermalExpansion, kExpansion);
        return addObject(std::move(material));
    }
};

/// Hooke's law; with a ratio of 1/4 both of Lame's constants are 0.4 E.
Row stressOf(const Row& e) {
    // The last three strains are full shear angles, so they take mu once and not twice. For {1, 3,
    // 5, 2, 4, 6} mu is 8e4 and the dilation term 7.2e5, giving 8.8e5 for the first stress and
    // 1.6e5 for the fourth.
    const double mu = 0.4 * kModulus, dilation = mu * (e[0] + e[1] + e[2]);
    return {
        dilation + 2 * mu * e[0], dilation + 2 * mu * e[1], dilation + 2 * mu * e[2], mu * e[3], mu * e[4], mu * e[5]};
}

TEST_F(Components, FieldsThatTheElementsCanHoldComeBackExactly) {
    const Field quadratic = [](double x, double y, double z) { return Row{x * y + z, y * y - z * x, 3 * z * y}; };
    const Field quadraticStrain = [](double x, double y, double z) {
        return Row{y, 2 * y, 3 * y, x - z, 3 * z - x, 1};
    };
    const Field linear = [](double x, double y, double z) { return Row{x + 2 * y, 3 * y + 4 * z, 5 * z + 6 * x}; };
    const Field linearStrain = [](double, double, double) { return Row{1, 3, 5, 2, 4, 6}; };
    // Straight 10-node elements hold a quadratic displacement exactly. Once their edges are curved
    // they are sure to hold just a linear one, and 4-node elements never hold more than that, so
    // those two cases use the linear field.
    for (const auto& [count, curve, field, strain] : {std::tuple{10, 0.0, quadratic, quadraticStrain},
                                                      {10, 0.05, linear, linearStrain},
                                                      {4, 0.0, linear, linearStrain}}) {
        nodesPerElement = count;
        bulge = curve;
        const auto calcs = calculate(field);
        const auto strains = calcs->getStrainResult();
        const auto stresses = calcs->getStressResult();
        ASSERT_TRUE(strains && stresses);
        for (int node = 0; node < std::ssize(points); ++node) {
            const auto [x, y, z] = points[node];
            // Nodes that belong to no element get a row of zeros: the lone node, and from number 6
            // on the midside nodes when the elements have 4 nodes.
            const bool used = node < kLoneNode || (node > kLoneNode && count == 10);
            const Row expected = used ? strain(x, y, z) : Row(6);
            EXPECT_THAT(toRow(strains->getRow(node)), Pointwise(DoubleNear(1e-9), expected));
            EXPECT_THAT(toRow(stresses->getRow(node)), Pointwise(DoubleNear(1e-9 * kModulus), stressOf(expected)));
        }
        EXPECT_LT(calcs->getErrorResult().percent, 1e-6);
    }
}

TEST_F(Components, RestrainedHeatingGivesPressureWithoutStrain) {
    heating = 100.0;
    const auto calcs = calculate([](double, double, double) { return Row(3); });
    // The full thermal strain of 1e-3 is held back, so p is -2e5 * 1e-3 / 0.5 = -400.
    const double p = -kModulus * kExpansion * heating / (1 - 2 * kNu);
    EXPECT_THAT(toRow(calcs->getStressResult()->getRow(0)), Pointwise(DoubleNear(1e-9), Row{p, p, p, 0, 0, 0}));
    EXPECT_EQ(toRow(calcs->getStrainResult()->getRow(0)), Row(6));
}

TEST_F(Components, TheErrorIsTheEnergyOfTheStressJump) {
    // Only the upper element is sheared, with energy U. At six of its ten nodes each element misses the average by half
    // that stress, so each has the error 0.6 U / 4.
    const ErrorEstimate error = calculate([](double, double, double z) {
                                    return Row{std::max(z, 0.0), 0, 0};
                                })->getErrorResult();
    // The two errors add up to 0.3 U, and the whole is the energy U of the solution plus that
    // error, which gives about 48.04 percent.
    EXPECT_NEAR(error.percent, 100 * std::sqrt(0.3 / 1.3), 1e-9);
    // Row 1 is the lower element, which has no stress of its own but misses the nodal average just
    // as far. U is 4e4 for a volume of 1, so the error is 6000.
    EXPECT_NEAR(error.elementErrors->getRow(1)[0], 0.15 * 0.5 * 0.4 * kModulus, 1e-6);
    EXPECT_EQ(calculate([](double, double, double) { return Row(3); })->getErrorResult().percent, 0.0);
}

TEST_F(Components, TheErrorIsTheSameAtAnyScaleOrNotANumberWhereTheEnergiesOverflow) {
    // The estimate is a ratio of energies, so the size of the displacements does not change it, until a sum of the
    // energies overflows: then it is no number, rather than a share of what overflowed. A uniform shear beneath a small
    // jump makes the whole energy overflow well before the error's.
    const auto percentAt = [this](double scale) {
        return calculate([scale](double, double, double z) {
                   return Row{scale * (z + 0.01 * std::max(z, 0.0)), 0, 0};
               })
            ->getErrorResult()
            .percent;
    };
    const double unscaled = percentAt(1.0);
    ASSERT_GT(unscaled, 0.1);
    bool overflows = false;
    // Energies grow with the square of the scale and pass the largest double, about 1.8e308, well
    // before 1e200. The whole energy is some 67000 times the error's, a factor of about 260 in
    // scale, so steps of 1.4 put several scales where just the whole overflows.
    for (double scale = 1e-150; scale < 1e200; scale *= 1.4) {
        const double percent = percentAt(scale);
        if (std::isfinite(percent)) {
            EXPECT_NEAR(percent, unscaled, 1e-9 * unscaled) << "displacements scaled by " << scale;
        }
        overflows = overflows || !std::isfinite(percent);
    }
    EXPECT_TRUE(overflows);
}

TEST_F(Components, ASolutionWithoutStressHasNoErrorToEstimate) {
    // A free expansion, moved as well: its stresses are the rounding of subtracting the thermal strain from the
    // displacements' and of the translation, whose energies stand in any ratio; none of it is an error of the mesh.
    heating = 100.0;
    const double strain = kExpansion * heating;
    for (const std::size_t count : {kTet10NodeCount, kTetCornerCount}) {
        nodesPerElement = count;
        const auto calcs = calculate([strain](double x, double y, double z) {
            return Row{strain * x + 0.3, strain * y - 0.7, strain * z + 0.11};
        });
        const Row stress = toRow(calcs->getStressResult()->getRow(0));
        // The tolerance is 2e-7, against the 400 that the same heating gives when it is
        // restrained.
        EXPECT_THAT(stress, Pointwise(DoubleNear(1e-9 * kModulus * strain), Row(6)));
        const ErrorEstimate error = calcs->getErrorResult();
        ASSERT_TRUE(error.elementErrors);
        // The comparison is exact on purpose: a ratio of two rounding residues could be any
        // percentage, so they have to count as no stress at all.
        EXPECT_EQ(error.percent, 0.0) << count << " nodes";
        for (std::int32_t element = 0; element < error.elementErrors->getRowCount(); ++element)
            EXPECT_EQ(error.elementErrors->getRow(element)[0], 0.0) << count << " nodes, element " << element;
    }
}

TEST_F(Components, UnusableInputGivesNoResultRatherThanZeroStressAndSaysWhy) {
    // Each fault changes one field before the inputs are built. At the two Poisson's ratios a
    // factor in the denominators of the elastic constants, 1 - 2 nu or 1 + nu, becomes zero, and
    // an apex height of 0 puts all four corners of the upper element in one plane.
    const struct {
        std::function<void()> fault;
        const char* says; ///< on the console; a displacement set that does not fit the mesh is the caller's fault
    } cases[] = {
        {[&] { poissonRatio = 0.5; }, "Poisson's ratio must lie between -1 and 0.5"},
        {[&] { poissonRatio = -1.0; }, "Poisson's ratio must lie between -1 and 0.5"},
        {[&] { nodesPerElement = 7; }, "The mesh has elements other than 4-node or 10-node tetrahedra"},
        {[&] { apexHeight = 0.0; }, "An element of the mesh is flat or folded"},
        {[&] { missingRows = 1; }, nullptr},
        {[&] { unitCode = 10; }, "Zero density or no material"},
    };
    for (const auto& [fault, says] : cases) {
        // The cases share one fixture, so the fault of the previous case must be undone before the
        // next is applied.
        poissonRatio = kNu, nodesPerElement = kTet10NodeCount, missingRows = 0, apexHeight = 1.0, unitCode = 0;
        fault();
        const auto calcs = calculate([](double x, double, double) { return Row{x, 0, 0}; });
        EXPECT_FALSE(calcs->getStrainResult() || calcs->getStressResult() || calcs->getErrorResult().elementErrors);
        EXPECT_EQ(engine.takeOutput(), says ? std::string("Validation calculations failed - ") + says + "\n" : "");
    }
}

} // namespace
} // namespace tessara::testing
