/*
 * Meshes a solid, attaches loads to its faces, edges and vertices, runs the load transfer through
 * the service interface and reads the resulting table back in global axes. The solid is meshed
 * once, on construction; after that a test adds loads, calls transfer and looks at the table, and
 * may clear the loads and start again. Points are given in the solid's upright coordinates and
 * tilted here, while forces go in as global vectors. The readers of the table need a successful
 * transfer before them.
 */
#pragma once

#include "interfaces/load_table.h"
#include "interfaces/mesher.h"
#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "mesher/foundation/angles.h"
#include "mesher/foundation/vector3.h"
#include "mesher/loads/units/quantity.h"
#include "tests/support/project/live_project.h"
#include "tests/support/solids/solids.h"

#include <gtest/gtest.h>

#include <set>

namespace tessara::testing {

using mesher::Point3;
using mesher::Vector3;

/// A solid in a project in millimetres, meshed and loaded through the mesher's interfaces.
class LoadedPart {
public:
    using Topoids = std::vector<Topoid>;

    // Members are initialised in the order of their declaration, so the model exists before the
    // live project takes it. A solid that cannot be meshed throws, and no half-built part reaches
    // a test.
    explicit LoadedPart(const Solid& solid, double slider = 0.0)
        : model(solid.model()), live(std::make_unique<host::ModelLayer>(model)), path(addProjectPath()) {
        const auto request = createObject<MeshRequest>(ClassId::MeshRequest);
        request->setAccuracy(slider);
        if (mesh->build(*request) != mesh_status::kDone)
            throw std::runtime_error("the solid cannot be meshed");
    }

    // The point is tilted before the search, so this fits solids made with askew(). For an upright
    // solid, ask the model directly.
    Topoid nearest(int dimension, const Xyz& point) const { return model->nearest(dimension, askewPoint(point)); }
    Topoid faceAt(const Xyz& point) const { return nearest(kFaceDimension, point); }
    Topoids all(int dimension) const {
        Topoids ids;
        // Entity numbers start at 1, so the 6 faces of a box are 1 to 6.
        for (std::uint32_t number = 1; number <= model->count(dimension); ++number)
            ids.push_back(makeTopoid(dimension, number));
        return ids;
    }

    template <class Load = TSBoundaryCondition>
    ObjectId add(ClassId kind, const Topoids& entities, const std::function<void(Load&)>& fill = {}) {
        // The unit system is set before fill runs, so a caller can still choose another one. An
        // empty entity list gives a load that is attached to nothing.
        const ObjectId id = addUnder<Load>(path.environment, kind, [&](Load& load) {
            if constexpr (std::derived_from<Load, TSLoad>)
                load.setUnitSystem(unit_system::kMillimetre);
            if (fill)
                fill(load);
        });
        for (const Topoid entity : entities)
            model->link(entity, id);
        return id;
    }
    ObjectId addForce(ClassId kind, const Topoids& entities, const Vector3& force) {
        return add<TSForceLoad>(kind, entities, [&](auto& load) { load.setForce(force.copyOut()); });
    }
    ObjectId addPressure(const Topoids& faces, double pressure) {
        return add<TSPressureLoad>(ClassId::Pressure, faces, [=](auto& load) { load.setPressure(pressure); });
    }
    /// The loads stay attached to their entities, as those of another environment would.
    void clearLoads() const {
        edit<TSEnvironment>(path.environment, [](TSEnvironment& environment) { environment.setContainedObjects({}); });
    }

    /// Gives the status; `table` is the result.
    std::int32_t transfer(ProgressCallback progress = nullptr) {
        // The project gets a fresh copy on each call, so a test may edit `mesh` between transfers
        // and the next one sees the edit.
        auto copy = createObject<TSmesh>(ClassId::Mesh);
        copy->copyFrom(*mesh);
        edit<TSPrototype>(path.prototype,
                          [&](TSPrototype& prototype) { prototype.setMesh(addObject(std::move(copy))); });

        const LoadedService service(CLSID_TSMesherService);
        const auto mesher = service.query<ITSLoadTransfer>();
        NodalLoadTable* result = nullptr;
        // Starting from failure, a call that does not set the status cannot count as done.
        std::int32_t status = mesh_status::kFailed;
        mesher->Init(nullptr);
        mesher->TransferLoads(path.environment, result, progress, status);
        mesher->Term();
        // The part takes ownership of the table and drops the previous one. After a failure the
        // pointer is null, so the readers below must not be used.
        table.reset(result);
        EXPECT_EQ(status == mesh_status::kDone, result != nullptr);
        return status;
    }
    bool transfers() { return transfer() == mesh_status::kDone; }

    // The table, in global terms.

    Point3 position(std::int32_t node) const { return Point3(mesh->getNodeCoordinates(node)); }
    /// Turned by Rz(a0) Rx(a1) Ry(a2), one factor at a time.
    static Vector3 toGlobal(const std::optional<Xyz>& frame, Vector3 v) {
        // Turns p towards q. The pair is complete before either is assigned, so the new q still
        // uses the old p.
        const auto turn = [](double& p, double& q, double degrees) {
            const double angle = degrees * mesher::kRadiansPerDegree;
            std::tie(p, q) =
                std::pair(p * std::cos(angle) - q * std::sin(angle), p * std::sin(angle) + q * std::cos(angle));
        };
        const Xyz angles = frame.value_or(Xyz{});
        // The rightmost factor acts first, so the turns run about y, then x, then z. With angles
        // (90, 0, 0) the vector (1, 0, 0) becomes (0, 1, 0).
        turn(v.z, v.x, angles[2]);
        turn(v.y, v.z, angles[1]);
        turn(v.x, v.y, angles[0]);
        return v;
    }
    Vector3 forceOn(std::int32_t node) const {
        // A node that is held but carries no force counts as zero.
        return toGlobal(table->getNodeFrame(node), Vector3(table->getForce(node).value_or(Xyz{})));
    }
    Vector3 resultant() const {
        Vector3 sum;
        // Frames differ from node to node, so the forces are turned before they are added. A node
        // listed twice would count twice.
        for (const NodalLoad& load : table->getNodalLoads())
            sum += forceOn(load.node);
        return sum;
    }
    std::vector<Vector3> heldAxes(std::int32_t node) const {
        std::vector<Vector3> axes;
        // A constraint of 0 still holds the node; an axis is free when it has no value at all.
        for (int k = 0; k < 3; ++k)
            if (table->getConstraint(node, k))
                axes.push_back(toGlobal(table->getNodeFrame(node), Vector3(k == 0, k == 1, k == 2)));
        return axes;
    }

    /// The nodes that are classified on the entity or its boundary.
    std::set<std::int32_t> nodesOn(Topoid entity) const {
        std::set<Topoid> closure;
        // Walks from a face down to its edges and vertices. A vertex shared by two edges is
        // visited twice, which the set absorbs.
        const std::function<void(const QelEntity&)> visit = [&](const QelEntity& cell) {
            closure.insert(cell.id());
            for (const QelUse& use : cell.downUses())
                visit(use.usedEntity());
        };
        visit(*model->getEntity(entity));
        std::set<std::int32_t> nodes;
        for (std::int32_t node = 0; node < mesh->getNodeCount(); ++node)
            if (closure.contains(mesh->getNode(node).getTopoid()))
                nodes.insert(node);
        return nodes;
    }

    std::shared_ptr<host::SolidModel> model;
    LiveProject live;
    ProjectPath path;
    std::unique_ptr<TSmesh> mesh = createObject<TSmesh>(ClassId::Mesh);
    std::unique_ptr<NodalLoadTable> table;
};

} // namespace tessara::testing
