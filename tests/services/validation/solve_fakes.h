/*
 * FakeServices registers a class factory for each fake, so code that creates the services by class
 * id gets these. The mesh follows from the slider, the load table from mesh and loads, and the
 * solver's results from mesh, table and material, so a change early in the chain carries through
 * to the end. The scripted calls pass through note of the one global script, which logs them and
 * decides whether they fail. Creating a FakeServices clears that script, so a test fills it in
 * afterwards.
 */
#pragma once

// A mesher and a solver that stand in for the real ones at the service boundary. What they make is a hash of all they
// were given, so a step that runs on stale inputs, or does not run when it should, shows in the results. A script
// counts their calls, and can make one of them fail.

#include "host/objects/mesh_parts.h"
#include "interfaces/hierarchy.h"
#include "interfaces/load_table.h"
#include "interfaces/loads.h"
#include "interfaces/material.h"
#include "interfaces/mesher.h"
#include "interfaces/object_links.h"
#include "interfaces/service_object.h"
#include "interfaces/solver.h"
#include "tests/support/project/live_project.h"

#include <bit>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace tessara::testing {

struct FakeScript {
    /// The calls in order, each with the word of its kind: "mesh", "adapt", "loads", "static", "modes", "optimize".
    std::vector<std::string> calls = {};
    /// The calls of these numbers, counted from 1 over all kinds, fail.
    std::vector<int> failingCalls = {};
    /// Load transfer answers done without a table.
    bool loadsWithoutTable = false;
    /// The accuracies that the mesher was asked for.
    std::vector<double> sliders = {};
    /// The percents kept that `optimize` was asked for.
    std::vector<std::int32_t> optimizeTargets = {};

    /// False when this call is the one to fail.
    bool note(const std::string& call) {
        // The call is added first, so the size is its own number: with failingCalls {2} the second
        // call fails, whatever its kind. Failed calls are logged and counted too.
        calls.push_back(call);
        return std::ranges::find(failingCalls, static_cast<int>(calls.size())) == failingCalls.end();
    }
    int count(const std::string& call) const { return static_cast<int>(std::ranges::count(calls, call)); }
};

// Inline, so all sources that include this header share one script.
inline FakeScript fakeScript;

/// Mixes values into a number between 1 and 2, so that any change of any value changes it.
class Hash {
public:
    Hash& add(double value) {
        // Adding 0.0 turns -0.0 into 0.0, so both zeros hash alike. The product wraps around as
        // unsigned arithmetic does, and the order of the added values matters.
        state_ = (state_ ^ std::bit_cast<std::uint64_t>(value + 0.0)) * 1099511628211ULL;
        return *this;
    }
    Hash& add(const Xyz& value) { return add(value[0]).add(value[1]).add(value[2]); }
    // The remainder divided by its modulus stays below 1, so the result is at least 1 and below 2.
    // It is thus not zero, and products with it keep their sign.
    double value() const { return 1.0 + static_cast<double>(state_ % 1000003) / 1000003.0; }

private:
    std::uint64_t state_ = 14695981039346656037ULL;
};

inline ObjectId environmentMesh(ObjectId environment) {
    const auto link = queryInterface<ITSObjectLink>(read(environment).get());
    // 0 when the object does not offer the link interface.
    return link ? link->getLinkedObject(ClassId::Mesh) : 0;
}

// Coordinates go in by node number and then the indices by element, so renumbering counts as a
// change even where the shape stays the same.
inline void hashMesh(Hash& hash, const ITSMesh& mesh) {
    for (std::int32_t node = 0; node < mesh.getNodeCount(); ++node)
        hash.add(mesh.getNodeCoordinates(node));
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element)
        for (const std::int32_t index : mesh.getElementNodes(element))
            hash.add(index);
}

/// The values by which the host's load objects tell one load from another.
inline void hashCondition(Hash& hash, const TSPersistentObject& condition) {
    // A support, or a load that is neither pressure nor force, adds nothing but its class id;
    // TransferLoads adds the links.
    hash.add(static_cast<double>(condition.classId()));
    if (const auto* pressure = dynamic_cast<const TSPressureLoad*>(&condition))
        hash.add(pressure->getPressure());
    if (const auto* force = dynamic_cast<const TSForceLoad*>(&condition))
        hash.add(force->getForce());
}

/// Straight 10-node tetrahedra, `count` of them, scaled by `scale`.
inline void fillLooseTets(TSmesh& mesh, int count, double scale) {
    // The nodes and elements are built anew because the mesh takes ownership of what it is given.
    // Only coordinates are scaled; topoids and indices carry over.
    const auto tets = makeLooseTets(count);
    MeshNodes nodes;
    MeshElements elements;
    for (const auto& node : tets->getNodes()) {
        const Xyz& p = node->getCoordinates();
        nodes.push_back(
            std::make_unique<host::MeshNode>(Xyz{p[0] * scale, p[1] * scale, p[2] * scale}, node->getTopoids()));
    }
    for (const auto& element : tets->getElements())
        elements.push_back(std::make_unique<host::MeshElement>(element->getNodeIndices()));
    mesh.setNodesAndElements(std::move(nodes), std::move(elements));
}

class FakeMesher final : public ServiceObject<ITSMesher, ITSAdaptive, ITSLoadTransfer> {
public:
    FakeMesher() : ServiceObject("FakeMesher") {}

    HRESULT Init(ProgressCallback progress) override {
        // Kept for Adapt, which is not handed a callback of its own.
        progress_ = progress;
        return S_OK;
    }
    HRESULT Term() override { return S_OK; }

    /// The accuracy decides the size and the number of the elements.
    HRESULT Mesh(double slider, TSmesh& mesh, ProgressCallback progress, std::int32_t& status) override {
        // Set first, so that each early return reports failure. The HRESULT is S_OK either way, so
        // a caller has to read the status.
        status = mesh_status::kFailed;
        fakeScript.sliders.push_back(slider);
        // note stands first so that the call is counted even if the host then stops it. A scripted
        // failure returns without a report.
        if (!fakeScript.note("mesh") || progress(50, stage::kMeshFaces) == 0)
            return S_OK;
        // A slider of 0.5 gives 2 + lround(3.0) = 5 elements at scale 1.5, and a slider of 0 gives
        // 4 at scale 1.
        fillLooseTets(mesh, 2 + static_cast<int>(std::lround((slider + 1.0) * 2.0)), 1.0 + slider);
        status = mesh_status::kDone;
        return S_OK;
    }
    HRESULT MeshDefeatured(double slider, double factor, TSmesh& mesh, ProgressCallback progress,
                           std::int32_t& status) override {
        // Logged as "mesh" like a plain call, but with the sum in sliders: 0.5 with a factor of
        // 0.25 is recorded as 0.75 and gives 6 elements.
        return Mesh(slider + factor, mesh, progress, status);
    }
    HRESULT Reserved(std::int32_t) override { return E_FAIL; }
    HRESULT Defeature(double, double, std::int32_t&, TSIdList&) override { return E_FAIL; }
    HRESULT SetDefeature(bool) override { return S_OK; }

    /// One more element beside the mesh for each refinement.
    HRESULT Adapt(ITSMesh& mesh, const std::int32_t*, std::int32_t, TSmeshUpdate& update,
                  std::int32_t& status) override {
        status = mesh_status::kFailed;
        if (!fakeScript.note("adapt") || (progress_ && progress_(50, stage::kRefineEdges) == 0))
            return S_OK;
        const auto extra = makeLooseTets(1);
        // The new nodes are numbered on from the existing ones: with 50 nodes present, the element
        // uses 50 to 59. The mesh itself is left alone, and the additions go into update.
        const std::int32_t first = mesh.getNodeCount();
        std::vector<std::int32_t> indices(kTet10NodeCount);
        std::iota(indices.begin(), indices.end(), first);
        MeshElements elements;
        elements.push_back(std::make_unique<host::MeshElement>(indices));
        MeshNodes nodes;
        for (const auto& node : extra->getNodes()) {
            const Xyz& p = node->getCoordinates();
            // The shift grows with the node count, by -52 at 50 nodes and -62 at 60, so successive
            // refinements land in different places.
            nodes.push_back(std::make_unique<host::MeshNode>(Xyz{p[0] - 2.0 - first, p[1], p[2]}, node->getTopoids()));
        }
        update.addElements(std::move(elements));
        update.addNodes(std::move(nodes), indices);
        status = mesh_status::kDone;
        return S_OK;
    }

    /// A force on every node, from the hash of the mesh and of every load and support with its links.
    HRESULT TransferLoads(std::uint32_t environment, NodalLoadTable*& table, ProgressCallback progress,
                          std::int32_t& status) override {
        status = mesh_status::kFailed;
        table = nullptr;
        if (!fakeScript.note("loads"))
            return S_OK;
        // A stop is told apart from a failure here, whereas Mesh and Adapt answer kFailed for
        // both.
        if (progress(0, nullptr) == 0) {
            status = mesh_status::kCancelled;
            return S_OK;
        }
        const auto mesh = queryInterface<ITSMesh>(read(environmentMesh(environment)).get());
        if (!mesh || fakeScript.loadsWithoutTable) {
            // Without a mesh the status stays kFailed, unless the script asks for done without a
            // table; the table is null in both cases.
            status = fakeScript.loadsWithoutTable ? mesh_status::kDone : status;
            return S_OK;
        }
        Hash hash;
        hashMesh(hash, *mesh);
        // The order in which the environment lists its loads does not matter.
        std::vector<double> conditions;
        TSIdList links;
        for (const ObjectId id : read<TSEnvironment>(environment)->getContainedObjects()) {
            // Each load gets a hash of its own, so its links stay tied to it and two different
            // loads that swap links change the result.
            Hash condition;
            hashCondition(condition, *read(id));
            theQel()->getModelLayer()->getLinkedIds(id, links);
            for (const ObjectId entity : links)
                condition.add(entity);
            conditions.push_back(condition.value());
        }
        // Hash depends on order, hence the sort. Equal values are kept, so two identical loads
        // differ from one.
        std::ranges::sort(conditions);
        Hash all;
        for (const double condition : conditions)
            all.add(condition);
        auto made = createObject<NodalLoadTable>(ClassId::NodalLoadTable);
        for (std::int32_t node = 0; node < mesh->getNodeCount(); ++node)
            made->setForce(node, {hash.value(), all.value(), static_cast<double>(node)});
        // The caller owns the table from here on.
        table = made.release();
        status = mesh_status::kDone;
        return S_OK;
    }

private:
    ProgressCallback progress_ = nullptr;
};

/// Everything the real solver reads: mesh, load table, material and, but for modes, the environment's settings.
inline Hash solverInputs(ObjectId environmentId, bool withSettings) {
    Hash hash;
    const auto environment = read<TSEnvironment>(environmentId);
    // A missing mesh, table or material is left out of the hash without an error. The
    // environment's model and its prototype have to exist.
    if (const auto mesh = queryInterface<ITSMesh>(read(environmentMesh(environmentId)).get()))
        hashMesh(hash, *mesh);
    if (const auto table = lookupForRead<NodalLoadTable>(environment->getLoadTable()))
        for (const NodalLoad& load : table->getNodalLoads())
            hash.add(load.node).add(table->getForce(load.node).value_or(Xyz{}));
    const auto model = read<TSModel>(environment->getModel());
    const auto prototype = read<TSPrototype>(model->getPrototype());
    if (const auto material = queryInterface<ITSMaterialValues>(read(prototype->getMaterial()).get()))
        for (const auto property : {MaterialProperty::ElasticModulus, MaterialProperty::PoissonRatio,
                                    MaterialProperty::Density, MaterialProperty::ThermalExpansion})
            hash.add(material->getValue(property));
    // Modes therefore do not react to the environment's vectors or temperatures, though the load
    // table above still counts.
    if (!withSettings)
        return hash;
    hash.add(environment->getVectorA()).add(environment->getVectorsBC().b).add(environment->getVectorsBC().c);
    const TemperatureSettings settings = environment->getSettings();
    hash.add(settings.temperatureSwitch).add(settings.firstTemperature).add(settings.secondTemperature);
    return hash;
}

class FakeSolver final : public ServiceObject<ITSLinearStaticSolver, ITSModalSolver, ITSTopologySolver> {
public:
    FakeSolver() : ServiceObject("FakeSolver") {}

    // The environment has to be set before any solve, as the inputs are read through it at the
    // time of the call. The progress function may stay null.
    void setEnvironment(ObjectId environment) override { environment_ = environment; }
    void setProgressFunction(ProgressCallback progress) override { progress_ = progress; }
    // optimize calls this without a check, so it has to be set first.
    void setResultCallback(ResultCallback callback) override { callback_ = callback; }

    SolverStatus solve(std::unique_ptr<ResultSet>& displacements) override {
        // On failure displacements is left as the caller passed it.
        if (!proceed("static"))
            return SolverStatus::NoSolution;
        displacements = nodalSet(inputs().value());
        return SolverStatus::Solved;
    }

    SolverStatus solve(std::vector<std::unique_ptr<ResultSet>>& modes,
                       std::unique_ptr<ModeFrequencies>& frequencies) override {
        if (!proceed("modes"))
            return SolverStatus::NoSolution;
        const double h = inputs(false).value();
        modes.push_back(nodalSet(h));
        // The second mode is twice the first, so the two can be told apart. With h at 1.5 the
        // frequencies are 150 and 300, in rising order.
        modes.push_back(nodalSet(2 * h));
        frequencies = createObject<ModeFrequencies>(ClassId::ModeFrequencies);
        const std::array hertz{100 * h, 200 * h};
        frequencies->setFrequencies(hertz);
        return SolverStatus::Solved;
    }

    SolverStatus optimize(std::int32_t percentKept, std::int32_t, double& compliance) override {
        // Recorded before the call can fail, so a failed or stopped call leaves its target too.
        fakeScript.optimizeTargets.push_back(percentKept);
        if (!proceed("optimize"))
            return SolverStatus::NoSolution;
        const auto mesh = queryInterface<ITSMesh>(read(environmentMesh(environment_)).get());
        // The percent goes into the hash, so two targets on the same study give different
        // densities.
        const double h = inputs().add(percentKept).value();
        for (int iteration = 1; iteration <= 2; ++iteration) {
            auto densities = createObject<ElementValueSet>(ClassId::ElementValueSet);
            densities->setSize(mesh->getElementCount(), 1);
            for (std::int32_t element = 0; element < mesh->getElementCount(); ++element) {
                // Rises with the iteration and falls along the elements: with h at 1.2 the third
                // element gets 0.4 and then 0.8.
                const double value = h * iteration / (element + 1);
                densities->setRow(element, {&value, 1});
            }
            // Each set is handed over to the callback. An answer of false ends the run before
            // compliance is written.
            if (!callback_(std::move(densities)))
                return SolverStatus::Cancelled;
        }
        compliance = h;
        return SolverStatus::Solved;
    }

private:
    bool proceed(const std::string& call) const {
        // Counts the call before it reports. A host that stops at the report gets the same
        // NoSolution as a scripted failure.
        return fakeScript.note(call) && (!progress_ || progress_(50, stage::kSolve) != 0);
    }

    Hash inputs(bool withSettings = true) const { return solverInputs(environment_, withSettings); }

    std::unique_ptr<ResultSet> nodalSet(double h) const {
        const auto mesh = queryInterface<ITSMesh>(read(environmentMesh(environment_)).get());
        auto set = createObject<ResultSet>(ClassId::ResultSet);
        // One row of three values for each node, so the environment has to have a mesh.
        set->setSize(mesh->getNodeCount(), 3);
        for (std::int32_t node = 0; node < mesh->getNodeCount(); ++node) {
            // Only the first value varies by node: with h at 1.5, node 3 gets 0.006, -0.0015 and
            // 0.003.
            const std::array row{h * 1e-3 * (node + 1), -h * 1e-3, h * 2e-3};
            set->setRow(node, row);
        }
        return set;
    }

    ObjectId environment_ = 0;
    ProgressCallback progress_ = nullptr;
    ResultCallback callback_ = nullptr;
};

/// Puts both fakes in place of the real services for as long as it lives.
class FakeServices {
public:
    FakeServices() {
        fakeScript = {};
        CoRegisterClassObject(CLSID_TSMesherService, mesher_.get());
        CoRegisterClassObject(CLSID_TSSolverService, solver_.get());
    }
    // Not copyable, since the destructor of a copy would unregister the fakes while the first
    // owner still needs them.
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;
    ~FakeServices() {
        // Null takes the fake out of the registration. This runs before the members below release
        // their factories.
        CoRegisterClassObject(CLSID_TSMesherService, nullptr);
        CoRegisterClassObject(CLSID_TSSolverService, nullptr);
    }

private:
    template <class T>
    static ComPtr<IClassFactory> factoryOf() {
        void* factory = nullptr;
        createAndQuery<ClassFactory<T>>(IClassFactory::kIid, &factory);
        return ComPtr(static_cast<IClassFactory*>(factory));
    }

    // Initialised before the constructor's body, so both factories exist by the time they are
    // registered.
    ComPtr<IClassFactory> mesher_ = factoryOf<FakeMesher>();
    ComPtr<IClassFactory> solver_ = factoryOf<FakeSolver>();
};

} // namespace tessara::testing
