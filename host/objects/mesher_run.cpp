#include "host/objects/mesher_run.h"

#include "interfaces/hierarchy.h"
#include "interfaces/service.h"
#include "interfaces/service_manager.h"

namespace tessara::host {
namespace {

/// The mesher's status does not tell a cancel from every failure, so the answers of the progress function are watched
/// on their way. The mesher has one run at a time, and a callback has no context.
struct WatchedProgress {
    ProgressCallback target = nullptr;
    bool stopAsked = false;
} watched;

int forwardProgress(int percent, const char* stageCode) {
    const int answer = watched.target ? watched.target(percent, stageCode) : 1;
    watched.stopAsked = watched.stopAsked || answer == 0;
    return answer;
}

/// Runs `work(mesher, status)` between the Init and the Term of one of the mesher's interfaces.
template <class Interface, class Work>
std::int32_t runMesher(const MeshRequest& request, Work work) {
    const LoadedService service(CLSID_TSMesherService);
    if (!service)
        return mesh_status::kMesherNotLoaded;
    const ComPtr<Interface> mesher = service.query<Interface>();
    if (!mesher)
        return mesh_status::kMesherNotAnswering;

    watched = {.target = request.getProgressFunction()};
    std::int32_t status = mesh_status::kFailed;
    if (mesher->Init(forwardProgress) == S_OK)
        work(*mesher, status);
    mesher->Term();

    if (status == mesh_status::kDone)
        return status;
    return watched.stopAsked ? mesh_status::kCancelled : mesh_status::kFailed;
}

} // namespace

std::int32_t runMeshing(const MeshRequest& request, TSmesh& mesh) {
    return runMesher<ITSMesher>(request, [&](ITSMesher& mesher, std::int32_t& status) {
        if (request.getDefeatureType() == Defeature::kOff)
            mesher.Mesh(request.getAccuracy(), mesh, forwardProgress, status);
        else
            mesher.MeshDefeatured(request.getAccuracy(), request.getDefeatureSize(), mesh, forwardProgress, status);
    });
}

std::int32_t runRefinement(const MeshRequest& request, ITSMesh& mesh, TSmeshUpdate& update) {
    const std::span<const std::int32_t> selection = request.getElementSelection();
    if (std::ssize(selection) != mesh.getElementCount())
        return mesh_status::kFailed;
    return runMesher<ITSAdaptive>(request, [&](ITSAdaptive& mesher, std::int32_t& status) {
        mesher.Adapt(mesh, selection.data(), 0, update, status);
    });
}

} // namespace tessara::host
