// The mesher's own advancing-front fill of a closed boundary with tetrahedra.
#pragma once

#include "mesher/entities/bin_links.h"
#include "mesher/entities/queue_links.h"

namespace tessara::mesher {

/// What the fill works on. The links of the caller keep the containers current: new triangles join the face queue and
/// the face bins, new tetrahedra join the element queue, add their volume to `volumeLink` and take the candidate
/// points that they cover out of the point bins, and a new node takes its point out of them.
struct TetraInput {
    Topoid volume = 0;
    BinsXYZ<MBE2>& faceBins;
    BinsXYZ<MBE2>& searchFaceBins; ///< the same faces in finer bins, where each lies only in those its box meets
    BinsXYZ<MBPoint>& pointBins;
    PointerQueue<MBE2>& faceQueue;
    PointerQueue<MBE3>& elementQueue;
    double callerSize = 0.0; ///< kept, not used
    double spacing = 0.0;    ///< between interior points
    TetQualityMode qualityMode = TetQualityMode::Element;
    MBE3ToElemQueue& volumeLink;
    LinkSets links;
};

/// Takes the faces of the front one by one and builds a tetrahedron on each, until the front is empty. Fails on a
/// cancel and when the fill stalls for good; the tetrahedra made so far are then left in the element queue. The
/// candidate points left in the point bins are deleted either way.
Status tetraMeshVolume(const TetraInput& input);

} // namespace tessara::mesher
