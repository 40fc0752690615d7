#include "services/results/strain_stress/component_calcs.h"

#include "interfaces/database_access.h"
#include "interfaces/material.h"
#include "interfaces/temperature_record.h"
#include "interfaces/trace.h"
#include "mesher/loads/units/unit_system.h"
#include "platform/server.h"
#include "services/results/strain_stress/element_sets.h"
#include "services/results/strain_stress/element_stress.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessara::results {
namespace {

constexpr const char* kName = "ComponentStrainStressCalcs";

/// Says on the console why a calculation gives no strains or stresses: nothing else would tell the user.
void reportFailure(const char* reason) {
    theQel()->getConsole()->print("Validation calculations failed - %s\n", reason);
}

/// The material in the units of the calculation; nothing when no stress can come from it.
std::optional<ElementMaterial> readMaterial(ITSMaterialValues& values, const ITSMaterial* units,
                                            const TemperatureRecord& temperatures, int unitSystem) {
    const UnitSystemTable table;
    const int source = units ? materialUnitSystem(units->getUnitCode()) : unit_system::kCount;
    const auto property = [&](MaterialProperty which, Quantity quantity) {
        return source == unit_system::kCount ? 0.0
                                             : table.convert(source, unitSystem, quantity, values.getValue(which));
    };
    const double modulus = property(MaterialProperty::ElasticModulus, Quantity::Strength);
    if (modulus == 0.0) {
        reportFailure("Zero density or no material");
        return std::nullopt;
    }
    // At the bounds and beyond them the material has no stable stiffness, and its stresses would mean nothing.
    const double poissonRatio = values.getValue(MaterialProperty::PoissonRatio);
    if (!(poissonRatio > -1.0 && poissonRatio < 0.5)) {
        reportFailure("Poisson's ratio must lie between -1 and 0.5");
        return std::nullopt;
    }

    const auto converted = [&](double temperature) {
        return table.convert(temperatures.getUnitSystem(), unitSystem, Quantity::Temperature, temperature);
    };
    const double heating =
        converted(temperatures.getSecondTemperature()) - converted(temperatures.getFirstTemperature());
    return ElementMaterial{isotropicElasticity(modulus, poissonRatio),
                           heating * property(MaterialProperty::ThermalExpansion, Quantity::ThermalExpansion)};
}

ElementState gatherElement(std::span<const std::int32_t> nodes, const ITSMesh& mesh,
                           const ITSResultSet& displacements) {
    ElementState state;
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        if (nodes[j] >= 0) {
            std::ranges::copy(mesh.getNodeCoordinates(nodes[j]), &state.coordinates[3 * j]);
            std::ranges::copy(displacements.getRow(nodes[j]).first<3>(), &state.displacements[3 * j]);
        }
    }
    return state;
}

/// A row for each element; a set that is not wanted is null.
struct ElementSets {
    std::unique_ptr<ElementValueSet> strains;
    std::unique_ptr<ElementValueSet> stresses;
    std::unique_ptr<ElementValueSet> volumes;
    std::unique_ptr<ElementValueSet> energies;

    void store(std::int32_t element, const ElementResult& result) const {
        const auto write = [element](ElementValueSet* set, const double* values) {
            if (set)
                set->setRow(element, {values, static_cast<std::size_t>(set->getColumnCount())});
        };
        write(strains.get(), result.strains.data());
        write(stresses.get(), result.stresses.data());
        write(volumes.get(), &result.volume);
        write(energies.get(), &result.energy);
    }
};

/// The strain that the loads of the solution work at: the larger of the free thermal strain and the largest
/// displacement over the part's size, which is the strain of stretching the part by that displacement. It grows in
/// proportion with the loads, so that a comparison with it holds at any scale of theirs.
double loadStrainScale(const ITSMesh& mesh, const ITSResultSet& displacements, double thermalStrain) {
    Xyz low{}, high{};
    double largestDisplacement = 0.0;
    bool first = true;
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        for (const std::int32_t node : mesh.getElementNodes(element)) {
            if (node < 0)
                continue;
            const Xyz& point = mesh.getNodeCoordinates(node);
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = first ? point[axis] : std::min(low[axis], point[axis]);
                high[axis] = first ? point[axis] : std::max(high[axis], point[axis]);
            }
            first = false;
            const auto displacement = displacements.getRow(node).first<3>();
            largestDisplacement =
                std::max(largestDisplacement, std::hypot(displacement[0], displacement[1], displacement[2]));
        }
    }
    const double size = std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
    return std::max(std::abs(thermalStrain), size > 0.0 ? largestDisplacement / size : 0.0);
}

/// Whether the energy of the solution is rounding alone. Its energy strain, the root of twice the energy over the
/// stiffest modulus and the volume, is compared with the loads' strain. A solution without stress, such as a free
/// expansion, still has strains of the rounding of the arithmetic: the displacements are known to some units in the
/// sixteenth digit, amplified by the stiffness' condition and by the part's size over the elements', and their
/// differences leave energy strains of some 1e-13 of the loads' strain, 3e-11 at a Poisson's ratio within
/// 1e-7 of its bounds. A real field's share is set by the shape alone, such as the depth of a beam over its length,
/// and lies above 1e-2 on the test parts; it falls to the limit only where the loads move the part a hundred million
/// times further than they strain it. A share below the limit is rounding at any scale of the loads.
bool holdsNoStress(double totalEnergy, double volume, const ElasticityMatrix& elasticity, double loadStrain) {
    constexpr double kRoundingShare = 1e-8;
    const double stiffest = std::ranges::max(elasticity.entries);
    if (!(volume > 0.0 && stiffest > 0.0 && loadStrain > 0.0 && std::isfinite(loadStrain)))
        return false;
    const double energyStrain = std::sqrt(2.0 * totalEnergy / (stiffest * volume));
    return energyStrain / loadStrain < kRoundingShare;
}

/// The error of a solution without stress has nothing to measure: the energies are rounding, and their ratio, which
/// may be any share, would read as a real error and refine the mesh for nothing. Its estimate is 0.
ErrorEstimate estimateError(const ElementSets& sets, const ResultSet& nodalStresses, const ITSMesh& mesh,
                            const ElementMaterial& material, double loadStrain) {
    auto errors = estimateElementErrors(nodalStresses, *sets.stresses, *sets.volumes, mesh, material.elasticity);
    if (!errors)
        return {};
    const double errorEnergy = sumFirstValues(*errors);
    const double totalEnergy = errorEnergy + sumFirstValues(*sets.energies);
    const bool noStress = holdsNoStress(totalEnergy, sumFirstValues(*sets.volumes), material.elasticity, loadStrain);
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        const double density = noStress ? 0.0 : errors->getRow(element).front() / sets.volumes->getRow(element).front();
        errors->setRow(element, {&density, 1});
    }
    // An overflowed sum would give a share of 0, which claims an exact mesh and stops the refinement; the estimate is
    // then no number, which the program refuses, never an error smaller than the true one.
    if (!std::isfinite(errorEnergy) || !std::isfinite(totalEnergy))
        return {std::move(errors), std::numeric_limits<double>::quiet_NaN()};
    if (noStress || totalEnergy == 0.0)
        return {std::move(errors), 0.0};
    return {std::move(errors), 100.0 * std::sqrt(std::abs(errorEnergy / totalEnergy))};
}

class ComponentStrainStressCalcs final : public ITSComponentCalcs {
public:
    void setSolution(ObjectId displacements) override { solution_ = displacements; }
    void setMesh(ObjectId mesh) override { mesh_ = mesh; }
    void setMaterial(ObjectId material) override { material_ = material; }
    void setTemperatures(ObjectId temperatureRecord) override { temperatures_ = temperatureRecord; }
    void setUnitSystem(std::int32_t unitSystem) override { unitSystem_ = unitSystem; }
    void requestStrains() override { wantsStrains_ = true; }
    void requestStresses() override { wantsStresses_ = true; }
    void requestErrorEstimate() override { wantsError_ = true; }

    void calculate() override {
        results_ = {};
        guarded([this] {
            results_ = lookUpAndCalculate();
            return S_OK;
        });
    }

    std::unique_ptr<ResultSet> getStrainResult() override { return std::move(results_.strains); }
    std::unique_ptr<ResultSet> getStressResult() override { return std::move(results_.stresses); }
    ErrorEstimate getErrorResult() override { return std::move(results_.error); }

private:
    struct Results {
        std::unique_ptr<ResultSet> strains;
        std::unique_ptr<ResultSet> stresses;
        ErrorEstimate error;
    };

    Results lookUpAndCalculate() const;
    Results calculateOn(const ITSMesh& mesh, const ITSResultSet& displacements, const ElementMaterial& material) const;
    std::optional<ElementSets> computeElements(const ITSMesh& mesh, const ITSResultSet& displacements,
                                               const ElementMaterial& material) const;

    ObjectId solution_ = 0;
    ObjectId temperatures_ = 0;
    ObjectId mesh_ = 0;
    ObjectId material_ = 0;
    std::int32_t unitSystem_ = 0;
    Results results_;
    bool wantsStrains_ = false;
    bool wantsStresses_ = false;
    bool wantsError_ = false;
};

auto ComponentStrainStressCalcs::lookUpAndCalculate() const -> Results {
    if (!solution_ || !mesh_ || !material_ || !temperatures_) {
        trace(kName, "Cannot process - inputs are incomplete\n");
        return {};
    }
    const auto solutionObject = lookupForRead(solution_);
    const auto meshObject = lookupForRead(mesh_);
    const auto materialObject = lookupForRead(material_);
    const auto temperatureObject = lookupForRead(temperatures_);
    const auto mesh = queryInterface<ITSMesh>(meshObject.get());
    const auto values = queryInterface<ITSMaterialValues>(materialObject.get());
    const auto displacements = queryInterface<ITSResultSet>(solutionObject.get());
    if (!mesh || !values || !displacements || !temperatureObject) {
        trace(kName, "Cannot process - Failed lookup on input object\n");
        return {};
    }
    const auto* temperatures = dynamic_cast<const TemperatureRecord*>(temperatureObject.get());
    if (!temperatures || displacements->getRowCount() != mesh->getNodeCount() || displacements->getColumnCount() < 3) {
        trace(kName, "Cannot process - Incompatible lookup on input object\n");
        return {};
    }
    const auto units = queryInterface<ITSMaterial>(materialObject.get());
    const auto material = readMaterial(*values, units.get(), *temperatures, unitSystem_);
    return material ? calculateOn(*mesh, *displacements, *material) : Results{};
}

auto ComponentStrainStressCalcs::calculateOn(const ITSMesh& mesh, const ITSResultSet& displacements,
                                             const ElementMaterial& material) const -> Results {
    const auto sets = computeElements(mesh, displacements, material);
    if (!sets)
        return {};
    Results results;
    if (sets->strains)
        results.strains = averageToNodes(*sets->strains, mesh);
    if (sets->stresses)
        results.stresses = averageToNodes(*sets->stresses, mesh);
    if (results.stresses && sets->volumes && sets->energies)
        results.error = estimateError(*sets, *results.stresses, mesh, material,
                                      loadStrainScale(mesh, displacements, material.thermalStrain));
    if (!wantsStresses_)
        results.stresses.reset();
    return results;
}

std::optional<ElementSets> ComponentStrainStressCalcs::computeElements(const ITSMesh& mesh,
                                                                       const ITSResultSet& displacements,
                                                                       const ElementMaterial& material) const {
    constexpr const char* kNotTetrahedra = "The mesh has elements other than 4-node or 10-node tetrahedra";
    const int nodeCount = mesh.getElementCount() > 0 ? static_cast<int>(mesh.getElementNodes(0).size()) : 0;
    if (nodeCount != kTetCornerCount && nodeCount != kTet10NodeCount) {
        reportFailure(kNotTetrahedra);
        return std::nullopt;
    }
    ElementSets sets;
    if (wantsStrains_)
        sets.strains = makeElementSet(mesh, nodeCount, tensor_column::kCount);
    if (wantsStresses_ || wantsError_)
        sets.stresses = makeElementSet(mesh, nodeCount, tensor_column::kCount);
    if (wantsError_) {
        sets.volumes = makeElementSet(mesh, 1, 1);
        sets.energies = makeElementSet(mesh, 1, 1);
    }

    const auto evaluate = nodeCount == kTetCornerCount ? tet4StrainStress : tet10StrainStress;
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        const auto nodes = mesh.getElementNodes(element);
        // Such an element would leave its rows, and the averages at its nodes, without a value: the whole set goes.
        if (std::ssize(nodes) != nodeCount) {
            reportFailure(kNotTetrahedra);
            return std::nullopt;
        }
        const auto result = evaluate(gatherElement(nodes, mesh, displacements), material);
        if (!result) {
            reportFailure("An element of the mesh is flat or folded");
            return std::nullopt;
        }
        sets.store(element, *result);
    }
    return sets;
}

} // namespace

TSObjectBase* createComponentStrainStressCalcs() {
    return new (std::nothrow) ComponentStrainStressCalcs;
}

} // namespace tessara::results
