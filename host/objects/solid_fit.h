#pragma once

// How closely a finished mesh fills the solid it was made of. A mesh is handed over only when its volume and the area
// of its boundary are both within kFitTolerance of the solid's, so that a mesh that has lost the shape of a hole or a
// fillet is a meshing failure and never a result.

#include "host/model/solid_model.h"
#include "interfaces/collapse_share.h"
#include "interfaces/mesh.h"

#include <cmath>
#include <vector>

namespace tessara::host {

/// The largest relative difference of volume or area at which a mesh still stands for its solid.
inline constexpr double kFitTolerance = 0.02;

struct SolidFit {
    double volumeError = 0; ///< The mesh's volume over the solid's, less 1.
    double areaError = 0;   ///< The same for the area of the boundary.
    /// The face whose triangles differ most in area from the face itself; 0 when no triangle could be placed.
    Topoid worstFace = 0;
    double worstFaceError = 0; ///< That face's area in the mesh over its own, less 1.
    /// The faces on which no boundary triangle lies, ascending: the mesh leaves them out, as where the mesher has
    /// closed a slot or suppressed a small feature.
    std::vector<Topoid> facesLeftOut;
    /// The faces of each cavity sealed inside the solid on which no boundary triangle lies at all: the mesh fills it.
    /// They do not count against the area, and the volume that filling adds does.
    std::vector<std::vector<Topoid>> filledCavities;
    /// Whether the faces left out, other than a filled cavity's, count against the area. They do not where the mesh
    /// differs from the solid in volume by no more than closing voids narrower than the collapse length along all the
    /// faces left out could make it; where it differs by more, a shape was lost rather than closed, and their area
    /// counts as any other face's.
    bool leftOutCount = false;

    bool isClose() const { return std::abs(volumeError) <= kFitTolerance && std::abs(areaError) <= kFitTolerance; }
};

/// Measures the 10-node elements exactly for their volume, and the 6-node triangles of the boundary by a rule of
/// degree four for their area. A boundary triangle counts for the one face that all its nodes lie on, if there is one.
/// `collapseShare` is the share of the part's diagonal under which the mesher collapses boundary edges.
SolidFit measureFit(const ITSMesh& mesh, const SolidModel& solid, double collapseShare = kDefaultCollapseShare);

/// Whether a mesh fits the solid of the current part. When it does not, the console says by how much and the worst
/// face is highlighted, as the mesher does for a face that it cannot mesh. A host without such a solid takes every
/// mesh.
bool fitsCurrentSolid(const ITSMesh& mesh);

} // namespace tessara::host
