/*
 * Supports swapping a group of tetrahedra, faces or edges for others while the lists of the model
 * entities stay in step. A caller can compare the old and new elements through `QualitySummary`,
 * then let `replaceTets` do the exchange inside the unchanged hull. Removals from the triangle
 * lists of model faces take effect at once, or are collected while a `DeferredFaceRemovals` exists
 * and carried out together when the outermost one ends.
 */
#include "mesher/entities/replacement.h"

#include "mesher/attributes/run_state.h"
#include "mesher/entities/keep_alive.h"
#include "mesher/entities/tet_quality.h"
#include "mesher/geometry/surface.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {

namespace {

/// Stands for an old quality of 0 as a divisor.
constexpr double kLeastQuality = 1e-10;

/// The removals that wait for the end of a scope; none outside one.
constinit DeferredFaceRemovals* deferredRemovals = nullptr;

// Marks the mesh of the entity as changed even if it turns out to have no triangle list. Null
// means there is nothing to edit.
PointerList<MBE2>* faceListToChange(Topoid topoid) {
    MeshAttData* attribute = findAttribute(topoid);
    if (!attribute)
        return nullptr;
    attribute->setMeshChanged(true);
    return attribute->getMBE2List();
}

} // namespace

// Successors go only into lists that really held `edge`. With no successors this is a plain
// removal.
void replaceInModelEdges(const MBE1& edge, std::initializer_list<MBE1*> successors) {
    for (const Topoid topoid : edge.getClassifiedTopoids()) {
        MeshAttData* attribute = topoidDimension(topoid) == kEdgeDimension ? findAttribute(topoid) : nullptr;
        PointerList<MBE1>* edges = attribute ? attribute->getMBE1List() : nullptr;
        if (edges && edges->remove(&edge))
            for (MBE1* successor : successors)
                edges->addUnique(successor);
    }
}

// The flags change before the release, so that `release` meets an edge that is off the model and
// deletable. The lists of the model edges are left to `replaceInModelEdges`.
Status retireEdge(MBE1& edge) {
    edge.setOnModelEdge(false);
    edge.setNearCrease(false);
    edge.setDeletable(true);
    return edge.release();
}

FaceTraits::FaceTraits(const MBE2& face)
    : topoid(face.getTopoid()), planar(face.isFlaggedPlanar()), onModelFace(face.isOnModelFace()),
      deletable(face.isDeletable()), growth{face.canGrowOnSide(0), face.canGrowOnSide(1)} {}

// Null when `init` fails. The face is not entered in the list of its model face here;
// `addToModelFace` does that.
MBE2* FaceTraits::makeFace(const FaceCorners& corners, const LinkSets& links) const {
    MBE2* face = MBE2::init(topoid, planar, corners, links);
    if (face) {
        face->setOnModelFace(onModelFace);
        face->setDeletable(deletable);
        face->setGrowOnSide(0, growth[0]);
        face->setGrowOnSide(1, growth[1]);
    }
    return face;
}

bool isPlanarModelFace(Topoid topoid) {
    const MeshAttData* attribute = findAttribute(topoid);
    return attribute && attribute->surface() && attribute->surface()->surfaceKind() == SurfaceKind::Plane;
}

Status retireFace(MBE2& face) {
    face.setOnModelFace(false);
    face.setDeletable(true);
    return face.release();
}

void addToModelFace(MBE2& face) {
    PointerList<MBE2>* faces = faceListToChange(face.getTopoid());
    if (!faces)
        return;
    // A triangle that waits to go is still in the list, so adding it again only cancels its removal.
    if (deferredRemovals)
        if (const auto pending = deferredRemovals->removed_.find(face.getTopoid());
            pending != deferredRemovals->removed_.end())
            pending->second.erase(rankOf(&face));
    faces->addUnique(&face);
}

void removeFromModelFace(const MBE2& face) {
    PointerList<MBE2>* faces = faceListToChange(face.getTopoid());
    if (!faces)
        return;
    if (!deferredRemovals) {
        faces->remove(&face);
        return;
    }
    // A removal sorts the list, as a search does.
    faces->sort();
    // Ranks are kept rather than pointers, so the final sweep need not touch a triangle that may
    // be gone by then. Until that sweep the list still contains it.
    deferredRemovals->removed_[face.getTopoid()].insert(rankOf(&face));
}

// A nested scope collects nothing itself; its removals wait for the end of the outermost one.
DeferredFaceRemovals::DeferredFaceRemovals() : outermost_(!deferredRemovals) {
    if (outermost_)
        deferredRemovals = this;
}

DeferredFaceRemovals::~DeferredFaceRemovals() {
    if (!outermost_)
        return;
    deferredRemovals = nullptr;
    for (const auto& [topoid, ranks] : removed_) {
        // The set is empty when every removal was cancelled by a later addition. The attribute is
        // looked up afresh, as it may have gone since the removal was noted.
        MeshAttData* attribute = ranks.empty() ? nullptr : findAttribute(topoid);
        if (PointerList<MBE2>* faces = attribute ? attribute->getMBE2List() : nullptr)
            faces->untyped().removeIf([&](const ListEntry& entry) { return ranks.contains(entry.rank); });
    }
}

bool QualitySummary::mayReplace(const QualitySummary& old, double worstRatio) const {
    // With a ratio of 0.5, a worst of 0.1 may replace 0.2 if the mean does not drop. An old worst
    // of 0 makes the quotient huge, so any ordinary ratio is met, but the new worst must still be
    // positive. A NaN mean is refused.
    return mean >= old.mean && worst > 0.0 && worst / (old.worst > 0.0 ? old.worst : kLeastQuality) >= worstRatio;
}

QualitySummary summarizeMetrics(EntitySpan<MBE3> tets) {
    double sum = 0.0;
    double worst = HUGE_VAL;
    for (const MBE3* tet : tets) {
        // A negative metric tells how far a tetrahedron is folded, which is no quality: counted as it stands, one
        // folded element would lower the old mean so far that any replacement passes.
        const double metric = std::max(tet->getMetric(), 0.0);
        sum += metric;
        worst = std::min(worst, metric);
    }
    return {sum / static_cast<double>(tets.size()), worst};
}

Status summarizeQuality(std::span<const TetCorners> tets, TetQualityMode mode, QualitySummary& summary) {
    double sum = 0.0;
    double worst = HUGE_VAL;
    for (const TetCorners& corners : tets) {
        double quality = 0.0;
        TS_TRY(tetQuality(mode, TetCandidate(corners), quality));
        sum += quality;
        worst = std::min(worst, quality);
    }
    // Written only once all the qualities are known, so a failure leaves `summary` untouched.
    summary = {sum / static_cast<double>(tets.size()), worst};
    return Status::Ok;
}

// A triangle between two of `tets` is dropped from both sides, so two tetrahedra that share one
// give a hull of six.
NearList<MBE2> hullOf(EntitySpan<MBE3> tets) {
    NearList<MBE2> hull;
    for (const MBE3* tet : tets)
        for (MBE2* face : tet->getMBE2s())
            if (std::ranges::find(tets, face->otherMBE3(*tet)) == tets.end())
                hull.push_back(face);
    return hull;
}

Status replaceTets(EntitySpan<MBE3> old, std::span<const TetCorners> fresh, Topoid topoid, const LinkSets& links) {
    // Must come before the releases, while the neighbours can still be asked for.
    const NearList<MBE2> hull = hullOf(old);
    {
        // Between the releases and the new elements a hull triangle may have no tetrahedron at
        // all. The hold keeps it alive for the new ones to use.
        const KeepAlive<MBE2> held(hull);
        // Works on a copy, because a release may change the list that `old` looks into. A failure
        // from here on does not bring the old tetrahedra back.
        for (MBE3* tet : copyOf(old))
            TS_TRY(tet->release());
        for (const TetCorners& corners : fresh)
            if (!MBE3::init(topoid, corners, links))
                return fail();
    }
    // Runs after the hold has ended, and lets go of hull triangles that have no tetrahedron on
    // either side.
    for (MBE2* face : hull)
        if (face->tetCount() == 0)
            TS_TRY(face->release());
    return Status::Ok;
}

} // namespace tessara::mesher
