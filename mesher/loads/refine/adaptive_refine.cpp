#include "mesher/loads/refine/adaptive_refine.h"

#include "interfaces/mesher.h"
#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/attributes/work_bound.h"
#include "mesher/entities/edge_split.h"
#include "mesher/entities/host_mesh/mesh_delta.h"
#include "mesher/entities/queue_links.h"
#include "mesher/foundation/scoped_value.h"
#include "mesher/foundation/sorting.h"
#include "mesher/volume/improve/edge_refinement.h"
#include "mesher/volume/improve/post_process_volume.h"
#include "mesher/volume/improve/swap_passes.h"
#include "mesher/volume/pipeline/finish_volume.h"

#include <algorithm>
#include <vector>

namespace tessara::mesher {

namespace {

/// `Parameter::MaxTetJacobianRatio` during refinement, where 40 holds otherwise: the ratio at which a 10-node
/// tetrahedron scores 0. It is kept tighter here because a refined mesh goes back to the solver with no remeshing
/// after it, and elements split from a sound one near a curved boundary bend more for their size at every pass; a
/// split or a swap whose elements come near the usual limit is refused rather than carried into the next round.
constexpr double kJacobianRatioLimit = 10.0;
constexpr std::size_t kEdgesSplitPerElement = 5;

/// Each once, in the order of the elements and within one from the longest down.
std::vector<MBE1*> edgesToSplit(const PointerQueue<MBE3>& tets, std::span<const std::int32_t> elementCodes) {
    std::vector<MBE1*> candidates;
    std::vector<bool> listed(static_cast<std::size_t>(MBE1::getNextId()));
    auto code = elementCodes.begin();
    for (const MBE3* tet : tets) {
        if (*code++ == ITSAdaptive::kKeepElement)
            continue;
        std::array<MBE1*, 6> edges = tet->getMBE1s();
        shellSort(SortDirection::Descending, edges,
                  [](const MBE1* a, const MBE1* b) { return a->getLength() < b->getLength(); });
        for (MBE1* edge : std::span(edges).first(kEdgesSplitPerElement))
            if (!listed[edge->getId()]) {
                listed[edge->getId()] = true;
                candidates.push_back(edge);
            }
    }
    return candidates;
}

/// A split that moves its node off the chord, onto a curved boundary, is measured first.
bool maySplit(MBE1& edge) {
    return (edge.isStraight() && !placesSplitOnGeometry(edge) &&
            std::ranges::all_of(edge.getMBE2List(), &MBE2::isStraightSided)) ||
           testEdgeSplit(edge).has_value();
}

/// A split changes the tetrahedra of other edges, so one that is refused is tried again for as long as any is split.
/// `candidates` is left with those that never were.
Status splitEdges(std::vector<MBE1*>& candidates, const LinkSets& links) {
    for (bool anySplit = true; anySplit;) {
        std::vector<MBE1*> refused;
        for (MBE1* edge : candidates) {
            // A fine mesh has many candidates, and a user who cancels should not wait for them all; a cancelled
            // refinement fails, and the host keeps its mesh. So does one that would make more elements than a solve
            // can take.
            TS_TRY(checkCancel());
            TS_TRY(stopRefinementBeyond(MBE3::getCount(), kMostRefinedElements));
            if (maySplit(*edge))
                TS_TRY(splitVolumeEdge(*edge, links));
            else
                refused.push_back(edge);
        }
        anySplit = refused.size() < candidates.size();
        candidates = std::move(refused);
    }
    return Status::Ok;
}

/// Keeps a queue of the tetrahedra, and one of new triangles, current for as long as it lives.
class RefinementLinks {
public:
    explicit RefinementLinks(PointerQueue<MBE3>& tets) : tetLink_(tets) {}
    ~RefinementLinks() {
        clearLinksOfAll<MBE2>();
        clearLinksOfAll<MBE3>();
    }

    const LinkSets& sets() const { return sets_; }
    PointerQueue<MBE2>& faces() { return faces_; }

private:
    PointerQueue<MBE2> faces_;
    MBE2ToFaceQueue faceLink_{faces_};
    MBE3ToElemQueue tetLink_;
    LinkSets sets_{.faces = {&faceLink_}, .tets = {&tetLink_}};
};

/// `tets` follows the changes.
Status splitAndSwap(PointerQueue<MBE3>& tets, std::vector<MBE1*> candidates, Topoid body) {
    RefinementLinks links(tets);
    const PointerList<MBE3> imported = tets.toList();
    tets.clear();
    for (MBE3* tet : imported) {
        tet->setLinks(links.sets().tets);
        TS_TRY(tet->notify(MBEEvent::Requeue));
    }
    TS_TRY(splitEdges(candidates, links.sets()));
    // The swap pass must see every triangle that the splits made, or the mesh stays as far from Delaunay as they
    // left it; but a triangle leaves the queue as its sides fill, and most of them have gone by now. Only the new
    // ones have the link, so only they hear this and come back.
    for (MBE2* face : MBE2::getRegistry())
        TS_TRY(face->notify(MBEEvent::Requeue));
    return delaunaySwapPass(links.faces(), body, TetQualityMode::Element, links.sets());
}

Status refine(PointerQueue<MBE3>& tets, std::span<const std::int32_t> elementCodes, Topoid body) {
    const ScopedValue limit(mesherParameters().values[static_cast<std::size_t>(Parameter::MaxTetJacobianRatio)],
                            kJacobianRatioLimit);
    setMesherOption(Option::ImprovingVolume, false);
    TS_TRY(splitAndSwap(tets, edgesToSplit(tets, elementCodes), body));
    // The improvement trusts the metrics it keeps; before the refined mesh goes out, each element is measured anew.
    if (postProcessVolumeMesh(body, TetQualityMode::Element, tets) == Status::Ok &&
        checkElements(tets.toList()) == Status::Ok)
        return Status::Ok;
    setMesherOption(Option::ImprovingVolume, false);
    TS_TRY(releaseAllTets());
    return fail();
}

} // namespace

Status adaptiveRefine(const ITSMesh& hostMesh, std::span<const std::int32_t> elementCodes, TSmeshUpdate& update) {
    TSmeshtoMBE import(hostMesh, topologyRoot());
    TS_TRY(import.buildMBEs());
    PointerQueue<MBE3> tets;
    import.getMBE3Queue(tets);
    MeshAttData& body = attributeOf(*topologyRoot().getRegion());
    PointerList<MBE3>* bodyTets = body.getMBE3List();
    // Codes meant for another mesh would flag elements at random, or be read past their end.
    if (!bodyTets || std::ssize(elementCodes) != tets.size())
        return fail();

    // The splits free tetrahedra that the list holds. Emptied now, it never names one that is gone, whatever step
    // fails; it takes the refined mesh once the post-processing has passed it.
    bodyTets->reset();
    TS_TRY(refine(tets, elementCodes, body.id()));
    *bodyTets = tets.toList();
    body.setMeshChanged(true);
    TS_TRY(deliverMeshDelta(hostMesh, import, *bodyTets, update));
    return Status::Ok;
}

} // namespace tessara::mesher
