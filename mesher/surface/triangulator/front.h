#pragma once

#include "mesher/surface/triangulator/sides.h"
#include "mesher/surface/triangulator/triangle.h"

namespace tessara::mesher::triangulator {

/// An edge's split level counts the recoveries and splits that it and its forebears went through. Past this one it
/// may be split again only while its halves stay longer than `Front::minSplitLength`.
inline constexpr int kHighSplitLevel = 13;

/// Stores the level, or the highest that an edge can hold.
void setSplitLevel(MBE1& edge, int level);

/// The front of one face and the triangles behind it: everything that changes the mesh goes through here.
class Front {
public:
    Front(const FaceSurface& face, const TriangulationSet& set) : face_(face), set_(set) {}

    const FaceSurface& face() const { return face_; }
    const LinkSets& links() const { return set_.links; }
    const PointerQueue<MBE1>& edges() const { return set_.frontQueue; }
    int triangleCount() const { return set_.faceQueue.size(); }
    double minSplitLength() const;
    /// The element size wanted at a point.
    double sizeAt(const Point3& point) const;

    /// The front edges whose boxes meet `box`, ascending by id.
    Status edgesIn(const Box& box, PointerList<MBE1>& found) const;
    /// The triangles of the face whose boxes meet `box`, ascending by id.
    Status trianglesIn(const Box& box, PointerList<MBE2>& found) const;

    /// Takes the edge at the head of the queue; null when the face is covered.
    Status pop(MBE1*& edge);
    /// Queues the shortest and least distorted edges first.
    Status sortQueue();
    /// Widens the box that new triangles must meet so that it holds the front as it is now.
    void growFaceBox();

    /// Makes a node at a point of the surface.
    Status makeNode(Corner& apex);
    /// Builds the triangle, whose apex has its node, and its new sides through their mid-side points.
    Status makeTriangle(const EdgeFrame& frame, const Proposal& triangle);
    /// Builds the triangle with straight new sides.
    Status makePlanarTriangle(const EdgeFrame& frame, MBE0& apex);
    /// Takes every triangle away again.
    Status releaseAllTriangles();

    /// Splits an edge at its middle, with the triangles that it has in this face or another.
    Status split(MBE1& edge, SplitHalves& halves);
    Status splitAtPoint(MBE1& edge, const Point3& point, SplitHalves& halves);
    /// `split`, then `afterSplit` for both halves.
    Status splitAndReopen(MBE1& edge, int level);
    /// Takes away the triangles that a split has spoilt. Where there are none, the half goes to the head of the queue,
    /// one level up. Either half may be deleted by this, hence the id.
    Status afterSplit(std::int32_t halfId, int level);

private:
    SplitOptions splitOptions() const { return {.linkTopoid = face_.faceId, .updateFaceLists = true}; }
    Status findOrMakeSide(const SideRecord& side, MBE0& end, MBE0& apex, MBE1*& edge);
    Status checkNewTriangle(const MBE2* triangle) const;

    const FaceSurface& face_;
    const TriangulationSet& set_;
    Box faceBox_;
};

/// Both sides of a new edge inside the face want a triangle.
void openBothSides(MBE1& edge);

} // namespace tessara::mesher::triangulator
