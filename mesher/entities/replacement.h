// What the operations that put some entities in the place of others have in common.
#pragma once

#include "mesher/entities/mbe3.h"

#include <array>
#include <map>
#include <span>
#include <unordered_set>

namespace tessara::mesher {

using FaceCorners = std::array<MBE0*, 3>;
using TetCorners = std::array<MBE0*, 4>;

/// The same corners, and so the same orientation, with `to` in the place of `from`.
template <std::size_t N>
std::array<MBE0*, N> withCorner(std::array<MBE0*, N> corners, const MBE0& from, MBE0& to) {
    std::ranges::replace(corners, &from, &to);
    return corners;
}

/// The model vertices whose mesh is `node`.
SmallVector<MeshAttData*, 4> verticesHolding(const MBE0& node);

// Edges.

/// In the list of each model edge that has `edge`, puts `successors` in its place.
void replaceInModelEdges(const MBE1& edge, std::initializer_list<MBE1*> successors);

/// Takes away all that protects an edge, and releases it: it goes unless it has a triangle.
Status retireEdge(MBE1& edge);

// Triangles.

/// What a triangle passes on to those that replace it.
struct FaceTraits {
    explicit FaceTraits(const MBE2& face);

    /// `MBE2::init`, with these traits.
    [[nodiscard]] MBE2* makeFace(const FaceCorners& corners, const LinkSets& links) const;

    Topoid topoid;
    bool planar;
    bool onModelFace;
    bool deletable;
    std::array<bool, 2> growth;
};

bool isPlanarModelFace(Topoid topoid);

/// Takes away all that protects a triangle, and releases it: it goes now, or with its last tetrahedron.
Status retireFace(MBE2& face);

// Both mark the mesh of the triangle's model entity as changed. They pass over an entity without a list of triangles.

void addToModelFace(MBE2& face);
void removeFromModelFace(const MBE2& face);

/// While one lives, the triangles that `removeFromModelFace` takes from a model face's list leave it together when it
/// ends: one pass over each list, in place of a shift of its tail at every removal. The lists come out as they would
/// have, in the order of their triangles' serials, but must not be read in between. One inside another changes nothing.
class DeferredFaceRemovals {
public:
    DeferredFaceRemovals();
    DeferredFaceRemovals(const DeferredFaceRemovals&) = delete;
    DeferredFaceRemovals& operator=(const DeferredFaceRemovals&) = delete;
    ~DeferredFaceRemovals();

private:
    friend void addToModelFace(MBE2& face);
    friend void removeFromModelFace(const MBE2& face);

    /// The triangles to go, by model face.
    std::map<Topoid, std::unordered_set<Serial>> removed_;
    bool outermost_;
};

// Tetrahedra.

/// The mean and the least of the qualities of a few tetrahedra.
struct QualitySummary {
    double mean = 0.0;
    double worst = 0.0;

    /// The mean does not fall, and the worst keeps at least `worstRatio` of what it was.
    bool mayReplace(const QualitySummary& old, double worstRatio) const;
};

/// Of the stored metrics, of which a negative one counts as 0.
QualitySummary summarizeMetrics(EntitySpan<MBE3> tets);
/// Of tetrahedra that are not built yet, by `tetQuality`.
Status summarizeQuality(std::span<const TetCorners> tets, TetQualityMode mode, QualitySummary& summary);

/// The triangles that have one of `tets` on one side only.
NearList<MBE2> hullOf(EntitySpan<MBE3> tets);

/// Releases `old` and builds `fresh` in the volume `topoid`. The triangles that bound the hole outlive the exchange;
/// those that no new tetrahedron takes are released after it. A failure leaves the hole partly filled.
Status replaceTets(EntitySpan<MBE3> old, std::span<const TetCorners> fresh, Topoid topoid, const LinkSets& links);

} // namespace tessara::mesher
