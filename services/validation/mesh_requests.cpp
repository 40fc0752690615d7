/*
 * Carries out the steps of a branch that need the host's mesher: building a mesh, transferring
 * loads to its nodes and refining it where the errors are large. Each step selects the body at the
 * host, makes its request and turns the status that comes back into a StepResult. A finished
 * product is first added to the database, which takes it over and gives it an id, and is then
 * linked to its prototype or environment. An id of 0 counts as failure.
 */
#include "services/validation/mesh_requests.h"

#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/host_model.h"
#include "interfaces/load_table.h"
#include "interfaces/mesh.h"
#include "interfaces/mesher.h"
#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "services/validation/adaptive_settings.h"
#include "services/validation/mesh_links.h"
#include "services/validation/object_interface.h"
#include "services/validation/step_progress.h"

#include <algorithm>
#include <numeric>

namespace tessara::validation {
namespace {

struct MeshSettings {
    double accuracy = 0.0;
    Defeature defeature;
};

/// Tells the host which body the next request is about.
void selectBody(ObjectId prototype) {
    ValueKey part;
    // If the prototype cannot be read, the key stays empty and is still handed to the layer.
    if (const auto read = lookupForRead<TSPrototype>(prototype))
        part = read->getPartReference();
    if (QelModelLayer* layer = theQel()->getModelLayer()) {
        layer->setCurrent(part);
        layer->getRoot(true);
    }
}

/// The answer to a status of the host's mesh object. A failure is reported unless it may still be retried.
StepResult stepResultOf(std::int32_t status, bool reportFailure) {
    switch (status) {
    case mesh_status::kDone:
        return StepResult::Done;
    case mesh_status::kCancelled:
        tellUser("Meshing aborted\n");
        return StepResult::Stopped;
    case mesh_status::kMesherNotLoaded:
    case mesh_status::kMesherNotAnswering:
        tellUser("Failed to load mesher\n");
        return StepResult::ServiceNotLoaded;
    case mesh_status::kFailed:
        // The flag changes only the message. The answer is Retry either way, and whether to try
        // again is left to the caller.
        if (reportFailure)
            tellUser("Mesher failed\n");
        return StepResult::Retry;
    default:
        return StepResult::Failed;
    }
}

std::optional<MeshSettings> modelSettings(ObjectId model, double accuracy) {
    const auto read = lookupForRead<TSModel>(model);
    if (!read)
        return std::nullopt;
    // A value outside -1 to 1 asks for the model's own accuracy: 0.5 is kept, 2.0 is replaced.
    // Both bounds count as inside.
    if (accuracy > 1.0 || accuracy < -1.0)
        accuracy = read->getAccuracy();
    return MeshSettings{accuracy, read->getDefeature()};
}

/// A refinement keeps pointing at the first mesh of its chain.
void linkRefinedMesh(TSmesh& refined, ObjectId origin) {
    const auto reference = queryInterface<ITSMeshReference>(&refined);
    if (!reference)
        return;
    if (const auto originReference = queryObjectInterface<ITSMeshReference>(origin)) {
        reference->inheritFrom(*originReference);
        // Copying the origin's base keeps every chain one link long. Refining mesh 5 gives mesh 8
        // with base 5, and refining 8 gives mesh 9, again with base 5 and not 8. The base is set
        // after inheritFrom so that this value is the one that stands.
        reference->setBaseMesh(originReference->getBaseMesh());
    } else {
        reference->setBaseMesh(origin);
    }
}

struct Refinement {
    StepResult result = StepResult::Failed;
    ObjectId mesh = 0;
};

Refinement remesh(ObjectId mesh, const MeshRequest& request) {
    const auto source = queryObjectInterface<ITSMesh>(mesh);
    if (!source)
        return {};
    std::unique_ptr<TSmesh> refined;
    const std::int32_t status = source->remesh(request, refined);
    const StepResult result = stepResultOf(status, true);
    // A status of Done without a mesh is turned into Failed, so a Done result comes with a mesh
    // id. Other results pass through with id 0.
    if (result != StepResult::Done || !refined)
        return {result == StepResult::Done ? StepResult::Failed : result};
    linkRefinedMesh(*refined, mesh);
    const ObjectId id = addObject(std::move(refined));
    return {id != 0 ? StepResult::Done : StepResult::Failed, id};
}

void withdrawLoadTable(ObjectId environment) {
    ObjectId table = 0;
    // The read access ends with this statement, before the table is removed and the environment is
    // opened for writing.
    if (const auto read = lookupForRead<TSEnvironment>(environment))
        table = read->getLoadTable();
    if (table == 0)
        return;
    currentDatabase()->remove(table);
    if (const auto write = lookupForWrite<TSEnvironment>(environment))
        write->setLoadTable(0);
}

struct Transfer {
    StepResult result = StepResult::Failed;
    std::unique_ptr<NodalLoadTable> table;
};

Transfer transferLoads(ITSLoadTransfer& mesher, ObjectId environment) {
    if (mesher.Init(stepProgress) != S_OK) {
        // Term is called after a failed Init as well as after a transfer.
        mesher.Term();
        return {};
    }
    NodalLoadTable* table = nullptr;
    // Starting from a failure means that a call which sets no status is not taken for a success.
    std::int32_t status = mesh_status::kFailed;
    mesher.TransferLoads(environment, table, stepProgress, status);
    mesher.Term();
    // Ownership of the raw pointer is taken at once, so a table that arrives with a cancelled or
    // failed status is freed with the result.
    Transfer transfer{StepResult::Failed, std::unique_ptr<NodalLoadTable>(table)};
    if (status == mesh_status::kCancelled)
        transfer.result = StepResult::Stopped;
    else if (status == mesh_status::kDone && transfer.table)
        transfer.result = StepResult::Done;
    return transfer;
}

} // namespace

ObjectId branchMesh(const BranchObjects& branch) {
    const ObjectId base = prototypeMeshOf(branch.prototype);
    const ObjectId own = ownedObjectOf(branch.environment, ClassId::Mesh);
    // The environment's own mesh counts only while it goes back to the prototype's present mesh.
    // With own mesh 8 based on 5, the answer is 8 while the prototype has mesh 5, and 6 once the
    // prototype has moved on to mesh 6.
    return own != 0 && baseMeshOf(own) == base ? own : base;
}

StepResult meshWithAccuracy(const BranchObjects& branch, double accuracy, bool lastAttempt) {
    const std::optional<MeshSettings> settings = modelSettings(branch.model, accuracy);
    // Leaving here keeps the present mesh, unlike a failure further down, which takes it away from
    // the prototype.
    if (!settings)
        return StepResult::Failed;
    selectBody(branch.prototype);

    auto mesh = createObject<TSmesh>(ClassId::Mesh);
    const auto request = createObject<MeshRequest>(ClassId::MeshRequest);
    StepResult result = StepResult::Failed;
    ObjectId meshId = 0;
    // The interface is scoped to this statement, so it is gone before the mesh is moved into the
    // database.
    if (const auto build = queryInterface<ITSMeshBuild>(mesh.get()); build && request) {
        request->setAccuracy(settings->accuracy);
        request->setProgressFunction(stepProgress);
        request->setDefeatureType(settings->defeature.type);
        request->setDefeatureSize(settings->defeature.size);
        // Only the last attempt reports a mesher failure; earlier ones answer Retry without a
        // message.
        result = stepResultOf(build->build(*request), lastAttempt);
    }
    if (result == StepResult::Done) {
        meshId = addObject(std::move(mesh));
        if (meshId == 0)
            result = StepResult::Failed;
    }
    // This also runs after a failure, with id 0, so the prototype does not go on owning a mesh
    // from an earlier request.
    replacePrototypeMesh(branch.prototype, branch.environment, meshId);
    return result;
}

StepResult runLoadTransfer(const BranchObjects& branch) {
    // The old table goes first, so a transfer that fails or is stopped does not leave the loads of
    // an earlier run in place.
    withdrawLoadTable(branch.environment);
    LoadedService mesher(CLSID_TSMesherService);
    if (!mesher) {
        tellUser("Failed to load TSMesher\n");
        return StepResult::ServiceNotLoaded;
    }
    // Declared after the loaded service and therefore released before it.
    const auto loadTransfer = mesher.query<ITSLoadTransfer>();
    if (!loadTransfer)
        return StepResult::Failed;
    selectBody(branch.prototype);
    Transfer transfer = transferLoads(*loadTransfer, branch.environment);
    if (transfer.result != StepResult::Done)
        return transfer.result;
    const ObjectId table = addObject(std::move(transfer.table));
    const auto environment = lookupForWrite<TSEnvironment>(branch.environment);
    if (table == 0 || !environment)
        return StepResult::Failed;
    environment->setLoadTable(table);
    return StepResult::Done;
}

StepResult refineMesh(const BranchObjects& branch, const ITSResultSet* elementErrors) {
    const ObjectId mesh = branchMesh(branch);
    // The lookup serves only as a test, since selectBody would otherwise go on with an empty key.
    if (!lookupForRead<TSPrototype>(branch.prototype))
        return StepResult::Failed;
    selectBody(branch.prototype);

    const std::vector<std::int32_t> selection = selectElementsForRefinement(elementErrors);
    const auto request = createObject<MeshRequest>(ClassId::MeshRequest);
    // The selection is empty only when there are no errors to go by. One that marks no element
    // still has an entry for each, so it passes.
    if (selection.empty() || !request)
        return StepResult::Failed;
    request->setElementSelection(selection);
    request->setProgressFunction(reportProgress);
    const Refinement refinement = remesh(mesh, *request);
    // A failed refinement leaves the environment on the mesh that its solution belongs to.
    if (refinement.result == StepResult::Done)
        attachMeshReference(branch.environment, refinement.mesh);
    return refinement.result;
}

std::vector<std::int32_t> selectElementsForRefinement(const ITSResultSet* elementErrors) {
    const std::int32_t count = elementErrors ? elementErrors->getRowCount() : 0;
    if (count <= 0)
        return {};
    const double cutoff = readAdaptiveCutoff();
    // Rows are numbered like elements, and the first column holds the error. An empty row counts
    // as no error.
    const auto errorOf = [&](std::int32_t element) {
        const std::span<const double> row = elementErrors->getRow(element);
        return row.empty() ? 0.0 : row.front();
    };
    std::vector<std::int32_t> selection(static_cast<std::size_t>(count), ITSAdaptive::kKeepElement);
    if (selectsShareOfElements()) {
        // The largest errors first; equal errors in element order, so that the same errors refine the same elements.
        std::vector<std::int32_t> order(selection.size());
        std::iota(order.begin(), order.end(), 0);
        std::ranges::stable_sort(order, [&](std::int32_t a, std::int32_t b) { return errorOf(a) > errorOf(b); });
        // The share is rounded down: 10 elements with a cutoff of 0.25 give 2, and 3 elements give
        // none. The cutoff must lie between 0 and 1, because the result bounds the index into
        // order. With errors 3, 7, 7, 1 and a cutoff of 0.5, elements 1 and 2 are refined.
        const auto refined = static_cast<std::size_t>(count * cutoff);
        for (std::size_t position = 0; position < refined; ++position)
            selection[static_cast<std::size_t>(order[position])] = ITSAdaptive::kRefineElement;
    } else {
        const double top = elementErrors->getMaximum(0);
        const double bottom = elementErrors->getMinimum(0);
        // The cutoff is a share of the range of errors, counted from the top. With a maximum of
        // 10, a minimum of 2 and a cutoff of 0.25, the threshold is 8, and an error of exactly 8
        // is refined. If all errors are equal, the threshold equals them and every element is
        // refined.
        const double threshold = top - (top - bottom) * cutoff;
        for (std::int32_t element = 0; element < count; ++element)
            if (errorOf(element) >= threshold)
                selection[static_cast<std::size_t>(element)] = ITSAdaptive::kRefineElement;
    }
    return selection;
}

} // namespace tessara::validation
