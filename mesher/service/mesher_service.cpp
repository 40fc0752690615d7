/*
 * Turns the host's interface calls into operations on the one run that the run driver keeps.
 * OnInit hands over the model access from which Init attaches a body; meshing, defeaturing, load
 * transfer and adaptive refinement then work on that body until Term frees it. Such a call goes
 * from its interface part through answerIn to a private operation of the service, which either
 * sets the parameters from the slider or checks that the run is ready before it does its work.
 */
#include "mesher/service/mesher_service.h"

#include "interfaces/qel.h"
#include "interfaces/service_object.h"
#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/attributes/settings.h"
#include "mesher/entities/host_mesh/mesh_export.h"
#include "mesher/loads/refine/adaptive_refine.h"
#include "mesher/loads/transfer/load_transfer.h"
#include "mesher/service/run_driver.h"

namespace tessara::mesher {

namespace {

/// Runs an operation that gives its outcome in `status`; an exception counts as its failure. A failure always writes
/// its status, also where it comes before anything was tried: a caller that set it to 0 beforehand would otherwise take
/// a refinement that never happened for one that did.
template <class Operation>
HRESULT answerIn(std::int32_t& status, Operation operation) noexcept {
    status = mesh_status::kFailed;
    // An exception skips the assignment, so the failure written above stands; what guarded itself
    // answers is not used.
    guarded([&] {
        status = operation();
        return S_OK;
    });
    // S_OK even after a failure, so a caller has to read the status to learn the outcome.
    return S_OK;
}

// A status other than kDone from meshing is passed on as it is, and nothing is then written to the
// host's mesh.
std::int32_t meshAndExport(TSmesh& hostMesh, ProgressCallback progress) {
    if (const std::int32_t status = mesherMesh(progress); status != mesh_status::kDone)
        return status;
    return writeMBEsToTSmesh(hostMesh) == Status::Ok ? mesh_status::kDone : failureStatus();
}

} // namespace

HRESULT TSMesherService::QueryInterface(const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The factory is an object of its own, so this returns before the AddRef below, which counts
    // references to the service.
    if (iid == IClassFactory::kIid)
        return createAndQuery<TSMesherClassFactory>(iid, object);
    // The casts matter because the pointer is stored as void: it must be the address of the very
    // interface that was asked for.
    if (iid == ITSMesher::kIid)
        *object = static_cast<ITSMesher*>(&mesherPart_);
    else if (iid == ITSLoadTransfer::kIid)
        *object = static_cast<ITSLoadTransfer*>(&loadTransferPart_);
    else if (iid == ITSAdaptive::kIid)
        *object = static_cast<ITSAdaptive*>(&adaptivePart_);
    else if (iid == ITSServiceOld::kIid)
        *object = static_cast<ITSServiceOld*>(&servicePart_);
    else
        return ComObject::QueryInterface(iid, object);
    // Counted on the service itself, since the Release of a part forwards there too.
    AddRef();
    return S_OK;
}

HRESULT TSMesherService::init(ProgressCallback progress, RunMode mode) {
    // S_FALSE is a success code in COM, so a caller must compare with S_OK to notice that the run
    // did not start.
    const HRESULT outcome = guarded([&] { return mesherInit(progress, mode) == Status::Ok ? S_OK : E_FAIL; });
    return failed(outcome) ? S_FALSE : initHook(progress);
}

HRESULT TSMesherService::term() {
    // An exception while freeing is swallowed here and does not change the answer.
    guarded([] {
        mesherCleanMemory();
        return S_OK;
    });
    return termHook();
}

std::int32_t TSMesherService::mesh(double slider, TSmesh& hostMesh, ProgressCallback progress) {
    // The setting is read on each call. Where it is present its value becomes the defeature
    // factor, although the caller gave none.
    if (const auto factor = readSliderSetting("tsmesh defeature"))
        return meshDefeatured(slider, *factor, hostMesh, progress);
    setParametersFromSlider(slider);
    return meshAndExport(hostMesh, progress);
}

std::int32_t TSMesherService::meshDefeatured(double slider, double factor, TSmesh& hostMesh,
                                             ProgressCallback progress) {
    setParametersFromSlider(slider);
    setDefeatureFactor(factor);
    return meshAndExport(hostMesh, progress);
}

std::int32_t TSMesherService::defeature(double slider, double factor, TSIdList& suppressed) {
    setParametersFromSlider(slider);
    setDefeatureFactor(factor);
    // mesherDefeature appends, so without this the ids of an earlier call would stay in the list.
    suppressed.reset();
    return mesherDefeature(suppressed);
}

std::int32_t TSMesherService::transferLoads(std::uint32_t environmentId, NodalLoadTable*& table,
                                            ProgressCallback progress) {
    // Holds the table until success is certain, so a failure or an exception frees a half-built
    // one and leaves the caller's pointer alone.
    std::unique_ptr<NodalLoadTable> result;
    if (!isRunReady() || transferLoadsToMesh(environmentId, progress, result) != Status::Ok)
        return failureStatus();
    // Ownership passes to the caller here.
    table = result.release();
    return mesh_status::kDone;
}

std::int32_t TSMesherService::adapt(ITSMesh& hostMesh, const std::int32_t* elementCodes, TSmeshUpdate& update) {
    // Null codes give an empty span; otherwise the array must hold one code for each element that
    // the host's mesh counts.
    const std::span codes(elementCodes, elementCodes ? static_cast<std::size_t>(hostMesh.getElementCount()) : 0);
    if (!isRunReady() || adaptiveRefine(hostMesh, codes, update) != Status::Ok)
        return failureStatus();
    return mesh_status::kDone;
}

HRESULT TSMesherService::MesherPart::Mesh(double slider, TSmesh& mesh, ProgressCallback progress,
                                          std::int32_t& status) {
    return answerIn(status, [&] { return outer_.mesh(slider, mesh, progress); });
}

HRESULT TSMesherService::MesherPart::MeshDefeatured(double slider, double defeatureFactor, TSmesh& mesh,
                                                    ProgressCallback progress, std::int32_t& status) {
    return answerIn(status, [&] { return outer_.meshDefeatured(slider, defeatureFactor, mesh, progress); });
}

HRESULT TSMesherService::MesherPart::Reserved(std::int32_t /*value*/) {
    return E_FAIL;
}

HRESULT TSMesherService::MesherPart::Defeature(double slider, double defeatureFactor, std::int32_t& status,
                                               TSIdList& suppressed) {
    return answerIn(status, [&] { return outer_.defeature(slider, defeatureFactor, suppressed); });
}

HRESULT TSMesherService::MesherPart::SetDefeature(bool on) {
    setDefeatureOn(on);
    return S_OK;
}

HRESULT TSMesherService::LoadTransferPart::TransferLoads(std::uint32_t environmentId, NodalLoadTable*& table,
                                                         ProgressCallback progress, std::int32_t& status) {
    // The operation writes the pointer only on success, so it is cleared first to keep a failed
    // call from leaving an old one in it.
    table = nullptr;
    return answerIn(status, [&] { return outer_.transferLoads(environmentId, table, progress); });
}

HRESULT TSMesherService::AdaptivePart::Adapt(ITSMesh& mesh, const std::int32_t* elementCodes, std::int32_t /*ignored*/,
                                             TSmeshUpdate& update, std::int32_t& status) {
    return answerIn(status, [&] { return outer_.adapt(mesh, elementCodes, update); });
}

HRESULT TSMesherService::ServicePart::OnInit(HWND /*hCadHWND*/, TSQel* pTSQel) {
    // Init reads this pointer to find the current body and fails while it is null, so OnInit has
    // to come before Init.
    setTheQel(pTSQel);
    return S_OK;
}

// Does not end a run; that is left to the Term of the interfaces that start one.
HRESULT TSMesherService::ServicePart::OnTerm() {
    return S_OK;
}

HRESULT TSMesherService::ServicePart::GetDescription(char* lpszVersion) {
    return describeService(lpszVersion, "TSMesher");
}

} // namespace tessara::mesher
