#pragma once

#include "mesher/entities/bin_links.h"
#include "mesher/entities/queue_links.h"
#include "mesher/surface/sizer.h"

#include <cstdint>
#include <set>

namespace tessara::mesher {

/// One pass of the clean-up that makes the closed boundary of a volume fit to be filled. It splits triangles where the
/// surface runs through itself, where sizes jump, and where a curved triangle has no room for a tetrahedron.
///
/// Whatever survives a pass unchanged is marked as settled, so the next pass, with a new driver, looks only at what is
/// new.
class PafloDriver {
public:
    PafloDriver() = default;
    PafloDriver(const PafloDriver&) = delete;
    PafloDriver& operator=(const PafloDriver&) = delete;
    ~PafloDriver();

    /// The triangles must have their growth sides. `qualityLimit` is the least shape measure of the tetrahedron that
    /// has to fit on each. `boundaryFaces` is out of date when `changed` comes back true; the lists of the faces'
    /// attributes are kept current. Leaves both linear modes off.
    Status run(double qualityLimit, const PointerList<MBE2>& boundaryFaces, bool& changed, int passIndex);

private:
    /// Splits delete entities, so whatever is to outlast one is kept by id.
    using IdSet = std::set<std::int32_t>;

    Status runPasses(double qualityLimit, const PointerList<MBE2>& boundaryFaces, int passIndex);
    Status setUp(double qualityLimit, const PointerList<MBE2>& boundaryFaces, int passIndex);
    Status checkBoundary() const;
    void cleanUp();

    /// The triangles whose boxes overlap `box`, by ascending id.
    Status findFacesIn(const Box& box, PointerList<MBE2>& faces) const;
    /// Whether the triangles at all three edges would stay acceptable if those were split.
    static Status canSplit(const MBE2& face, bool& acceptable);
    Status splitFace(MBE2& face);

    // Crossings.
    enum class Contact { OnTriangle, Near };
    Status firstPass();
    /// `touchingNodes` gets the nodes that lie on a triangle which they are no corner of.
    Status findCrossings(IdSet& crossingEdges, PointerList<MBE2>& crossedFaces, IdSet& touchingNodes);
    Status findCandidates(const MBE1& edge);
    Status testEdge(const MBE1& edge, bool& crosses, PointerList<MBE2>& crossedFaces, IdSet& touchingNodes);
    /// Moves each node that has not been moved before a little way along its own curve or surface, to where it is
    /// farthest from the other faces' triangles, of the places where no edge about it crosses a triangle and its own
    /// triangles keep half their worst quality. A node on a vertex stays. `contact` says whether the nodes lie on
    /// another face's triangles or only near them. `movedAny` tells whether one was moved.
    Status liftTouchingNodes(const IdSet& touchingNodes, Contact contact, bool& movedAny);
    Status liftNode(MBE0& node, Contact contact, bool& moved);
    /// The distance from the node to the nearest triangle of a model face that the node does not lie on, up to
    /// `reach`.
    Status measureGap(const MBE0& node, double reach, double& gap);
    /// Within this distance of another face's triangle, a node is as good as on it.
    static double nearReach(const MBE0& node);
    /// The nodes of the boundary, changed since the last pass, that are within their reach of another face.
    Status findNearNodes(IdSet& nearNodes);
    /// Whether no edge about the node crosses a triangle.
    Status isClear(const MBE0& node, bool& clear);
    Status splitCrossedFaces(const IdSet& crossingEdges, PointerList<MBE2>& crossedFaces);

    // Grading: the second pass chooses, the third splits.
    Status secondPass();
    Status gradeLengthsAt(MBE0& node);
    Status gradeAreasAcross(MBE1& edge);
    Status faceNeedsSplit(const MBE2& face, bool& needsSplit);
    Status thirdPass();
    Status splitChosenEdge(std::int32_t id);
    Status splitChosenFace(std::int32_t id);

    double qualityLimit_ = 0.0;
    bool changed_ = false;
    bool sizeControlled_ = false; ///< the room test also compares sizes
    bool firstRun_ = false;

    BinsXYZ<MBE2> faceBins_;
    PointerQueue<MBE2> faceQueue_; ///< the boundary as it is now
    MBE2ToExterMBE2Bin binLink_{faceBins_};
    MBE2ToFaceQueue queueLink_{faceQueue_};
    LinkSets links_{.faces = {&binLink_, &queueLink_}};

    PointerList<MBE2> nearFaces_;  ///< scratch
    PointerList<MBE2> candidates_; ///< the triangles that the edge under test could cross
    IdSet liftedNodes_;            ///< each is moved off a touch once at most
    IdSet edgeSplits_;
    IdSet faceSplits_;
    Sizer sizer_; ///< without sources
};

} // namespace tessara::mesher
