/*
 * Turns an analysis environment into the solver's problem, in SI. readEnvironment follows object
 * ids from the environment to its model, prototype and material, and passes one shared Problem to
 * helpers that each fill their own fields. The mesh has to be read first, because the load reader
 * sizes its force list by the nodes and checks node numbers against them. Geometry and loads are
 * converted from the drawing's units, the material from its own, and gravity, rotation and
 * temperatures from the environment's.
 */
#include "host/solver/environment_reader.h"

#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/load_table.h"
#include "interfaces/material.h"
#include "interfaces/mesh.h"
#include "mesher/loads/units/unit_system.h"

#include <Eigen/Geometry>
#include <algorithm>
#include <numbers>

namespace tessara::host {
namespace {

/// Converts from one unit system into SI.
class ToSi {
public:
    explicit ToSi(int system) : system_(system) {
        if (system < 0 || system >= unit_system::kCount)
            throw NoSolution("the drawing, the material or the environment has no unit system");
    }

    double operator()(Quantity quantity, double value) const {
        static const UnitSystemTable table;
        return table.convert(system_, unit_system::kMetre, quantity, value);
    }
    // The conversion of 1.0 serves as the factor for all three components, so this suits only
    // quantities that scale without an offset; temperatures go through the scalar form.
    Vec3 operator()(Quantity quantity, const Xyz& value) const { return (*this)(quantity, 1.0) * Vec3(value.data()); }

private:
    int system_;
};

template <class T>
Lookup<T> require(ObjectId id, const char* what) {
    auto object = lookupForRead<T>(id);
    if (!object)
        throw NoSolution(std::string("the analysis has no ") + what);
    return object;
}

int checkedNode(const Problem& problem, std::int32_t node) {
    if (node < 0 || node >= std::ssize(problem.nodes))
        throw NoSolution("the load table or an element names a node that the mesh does not have");
    return node;
}

std::vector<int> checkedNodes(const Problem& problem, std::span<const std::int32_t> nodes) {
    std::vector<int> checked;
    for (const std::int32_t node : nodes)
        checked.push_back(checkedNode(problem, node));
    return checked;
}

// The turns are about Z, then the turned X, then the turned Y, and the columns of the result are
// the local axes in global directions. For example, (0, 90, 0) leaves local X alone and sends
// local Z to (0, -1, 0).
Mat3 frameOf(const Xyz& degrees) {
    const Vec3 angles = Vec3(degrees.data()) * (std::numbers::pi / 180.0);
    using Eigen::AngleAxisd;
    return Mat3(AngleAxisd(angles[0], Vec3::UnitZ()) * AngleAxisd(angles[1], Vec3::UnitX()) *
                AngleAxisd(angles[2], Vec3::UnitY()));
}

void readMesh(ObjectId meshId, const ToSi& si, Problem& problem) {
    const auto object = require<TSPersistentObject>(meshId, "mesh");
    const auto mesh = queryInterface<ITSMesh>(object.get());
    if (!mesh)
        throw NoSolution("the analysis has no mesh");
    for (std::int32_t node = 0; node < mesh->getNodeCount(); ++node)
        problem.nodes.push_back(si(Quantity::Length, mesh->getNodeCoordinates(node)));
    problem.elements.resize(mesh->getElementCount());
    for (std::int32_t element = 0; element < mesh->getElementCount(); ++element) {
        const auto nodes = mesh->getElementNodes(element);
        if (nodes.size() != kTet10NodeCount)
            throw NoSolution("the solver takes only 10-node tetrahedra");
        // The count check above keeps this copy inside the ten-entry array; the node order is
        // taken over unchanged.
        std::ranges::transform(nodes, problem.elements[element].begin(),
                               [&](auto n) { return checkedNode(problem, n); });
    }
}

void readLoads(const NodalLoadTable& table, const ToSi& si, Problem& problem) {
    problem.forces.assign(problem.nodes.size(), Vec3::Zero());
    for (const NodalLoad& load : table.getNodalLoads()) {
        NodeSupport support{checkedNode(problem, load.node), load.frame ? frameOf(*load.frame) : Mat3::Identity(), {}};
        // Forces are given along the local axes and stored in global ones. A second load on the
        // same node replaces the force, but adds another support if it holds an axis.
        if (load.force)
            problem.forces[support.node] = support.frame * si(Quantity::Force, *load.force);
        for (int k = 0; k < 3; ++k) {
            const auto& displacement = load.displacement[k];
            // A displacement of 0 still holds its axis; an absent one leaves the axis free.
            if (displacement)
                support.held[k] = si(Quantity::Length, *displacement);
        }
        if (support.held[0] || support.held[1] || support.held[2])
            problem.supports.push_back(support);
    }
    // The moment is a magnitude about the local Z axis of its frame, so its global vector is that
    // magnitude times the third column.
    for (const MomentLoad& load : table.getMoments())
        problem.moments.push_back(
            {si(Quantity::Moment, load.moment) * frameOf(load.frame).col(2), checkedNodes(problem, load.nodes)});
    for (const auto& group : table.getNodeGroups())
        problem.pins.push_back(checkedNodes(problem, group));
}

void readBody(const MaterialObject& material, const TSEnvironment& environment, Problem& problem) {
    const ToSi materialSi(materialUnitSystem(material.getUnitCode()));
    problem.material = {materialSi(Quantity::Strength, material.getValue(MaterialProperty::ElasticModulus)),
                        material.getValue(MaterialProperty::PoissonRatio),
                        materialSi(Quantity::Density, material.getValue(MaterialProperty::Density))};

    const ToSi si(environment.getUnitSystem());
    problem.gravity = si(Quantity::Acceleration, environment.getVectorA());
    problem.angularVelocity = si(Quantity::AngularVelocity, environment.getVectorsBC().b);
    problem.axisPoint = si(Quantity::Length, environment.getVectorsBC().c);
    if (const TemperatureSettings settings = environment.getSettings(); settings.apply()) {
        // Both temperatures are converted before subtracting, so an offset between scales cancels.
        // Warming by 80 K at 1.2e-5 per kelvin gives a strain of 9.6e-4; when the settings do not
        // apply, the strain stays 0.
        const double heating = si(Quantity::Temperature, settings.secondTemperature) -
                               si(Quantity::Temperature, settings.firstTemperature);
        problem.thermalStrain =
            heating * materialSi(Quantity::ThermalExpansion, material.getValue(MaterialProperty::ThermalExpansion));
    }
}

} // namespace

EnvironmentProblem readEnvironment(ObjectId environmentId) {
    const auto environment = require<TSEnvironment>(environmentId, "environment");
    const auto model = require<TSModel>(environment->getModel(), "model");
    const auto prototype = require<TSPrototype>(model->getPrototype(), "part");
    const ToSi drawingSi(model->getDrawingUnitSystem());

    EnvironmentProblem read{{}, drawingSi(Quantity::Length, 1.0)};
    readMesh(environment->getMesh(), drawingSi, read.problem);
    // The temporary lookup lives until the call ends, so the table stays held while it is read.
    readLoads(*require<NodalLoadTable>(environment->getLoadTable(), "load table"), drawingSi, read.problem);
    readBody(*require<MaterialObject>(prototype->getMaterial(), "material"), *environment, read.problem);
    return read;
}

} // namespace tessara::host
