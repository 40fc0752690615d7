/*
 * Replaces an edge shared by two boundary triangles and two tetrahedra with the edge between the
 * triangles' far corners, or tells whether that would pay. The three triangles come from
 * findFlipFaces and go to one of the tests or to flipBoundaryEdge, which repeats only the
 * isFlippable check and measures nothing itself. Tests and flip both describe the result through a
 * Flip, so what is measured has the same corners as what is built. A test may add a temporary
 * curved edge, which it releases again.
 */
#include "mesher/volume/improve/boundary_flip.h"

#include "mesher/attributes/parameters.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/surface/face_crossing.h"
#include "mesher/volume/improve/tet_measure.h"

#include <cmath>

namespace tessara::mesher {

namespace {

constexpr double kCrossingTolerance = 1e-4;

constexpr AllocationMessages kFlipAllocation =
    AllocationMessages::of({})
        .with(Allocated::MBE1, {"MBE0", 0, " Cannot allocate memory for a MBE1 "})
        .with(Allocated::MBPoint, {"MBE1", 0, " Cannot allocate memory for MBPoint "});

bool isFlippable(const MBE1& edge) {
    return edge.isOnModelEdge() && !edge.isNearCrease() && edge.faceCount() == 3 && edge.tetCount() == 2;
}

/// A flip and what it would make. The new edge runs from a, on the first triangle, to b, on the second.
class Flip {
public:
    // The far corners are dereferenced at once, so `edge` must be a side of both triangles. The
    // model face is taken from the first alone.
    Flip(const MBE1& edge, const FlipFaces& faces)
        : edge_(edge), faces_(faces), a_(*faces.first->getOppositeMBE0(edge)), b_(*faces.second->getOppositeMBE0(edge)),
          modelFace_(faces.first->getTopoid()) {}

    bool isNewEdgeAbsent() const { return !a_.findMBE1To(b_); }

    // The angle is compared through its cosine: with a limit of pi/3 the dot product must reach
    // 0.5. A singular normal at either end has no usable direction and refuses the flip.
    bool hasAgreeingNormals() const {
        SurfaceNormal atA;
        SurfaceNormal atB;
        if (a_.getPoint().getSurfaceNormal(modelFace_, atA) != Status::Ok ||
            b_.getPoint().getSurfaceNormal(modelFace_, atB) != Status::Ok) {
            reportError();
            return false;
        }
        return !atA.singular && !atB.singular &&
               atA.normal.dot(atB.normal) >= std::cos(getMesherParameter(Parameter::AngleLimit));
    }

    // When checkSide finds the flip impossible, nothing is measured and `exceeded` keeps its
    // false.
    bool exceeds(double limit) const {
        bool possible = false;
        bool exceeded = false;
        // A test that runs out of memory refuses the flip, as a test that fails otherwise does.
        const Status tested = reportingAllocation(kFlipAllocation, [&] {
            TS_TRY(checkSide(possible));
            return possible ? measureWithNewEdge(limit, exceeded) : Status::Ok;
        });
        if (tested == Status::Ok)
            return exceeded;
        reportError();
        return false;
    }

    MBE1* makeEdge(const Links& links) const {
        return MBE1::initWithGeometricMidPoint(modelFace_, isStraight(), a_, b_, links);
    }

    // With edge p0-p1, the triangles (p0, p1, a) and (p1, p0, b) become (p0, b, a) and (p1, a, b).
    // Replacing a corner in its own slot keeps the orientation.
    std::array<FaceCorners, 2> newFaces() const {
        return {withCorner(faces_.first->getMBE0s(), *edge_.getMBE0(1), b_),
                withCorner(faces_.second->getMBE0s(), *edge_.getMBE0(0), a_)};
    }

    // One old tetrahedron is enough as a pattern: the one with corners p0, p1, a and c, where c is
    // the far corner of the inner triangle, gives (b, p1, a, c) and (p0, b, a, c). The first of
    // these lies behind the second new triangle, not the first.
    std::array<TetCorners, 2> newTets() const {
        const auto [side0, side1] = faces_.inner->getMBE3s();
        const TetCorners& corners = (side0->hasMBE0(a_) ? side0 : side1)->getMBE0s();
        return {withCorner(corners, *edge_.getMBE0(0), b_), withCorner(corners, *edge_.getMBE0(1), b_)};
    }

private:
    bool isStraight() const {
        return edge_.isStraight() && faces_.first->isStraightSided() && faces_.second->isStraightSided();
    }

    /// A new edge that dips into the material must stay within the two tetrahedra, and so cross their triangle.
    Status checkSide(bool& possible) const {
        const MBE2& first = *faces_.first;
        const int emptySide = first.getMBE3s()[0] ? 1 : 0;
        Vector3 outward;
        TS_TRY(first.getNormal(emptySide, outward));
        // Zero, as when all four corners lie in one plane, counts as not dipping in and skips the
        // crossing search.
        possible = (a_.getPosition().midpoint(b_.getPosition()) - first.getCentroid()).dot(outward) >= 0.0;
        if (possible)
            return Status::Ok;
        FaceCrossing crossing;
        TS_TRY(findCrossedFaceStrict(nullptr, a_.getPosition(), b_.getPosition(), {faces_.inner}, kCrossingTolerance,
                                     crossing));
        possible = crossing.crossed;
        return Status::Ok;
    }

    /// A curved edge has to exist for the measure to see its mid-side point.
    Status measureWithNewEdge(double limit, bool& exceeded) const {
        MBE1* temporary = isStraight() ? nullptr : makeEdge({});
        if (!isStraight() && !temporary)
            return fail();
        try {
            exceeded = allMeasuresExceed(newTets(), limit);
        } catch (const std::bad_alloc&) {
            // The temporary edge must not outlive the test, so it goes before the exception
            // travels on to reportingAllocation in `exceeds`.
            if (temporary)
                static_cast<void>(temporary->release());
            throw;
        }
        if (temporary)
            TS_TRY(temporary->release());
        return Status::Ok;
    }

    const MBE1& edge_;
    const FlipFaces& faces_;
    MBE0& a_;
    MBE0& b_;
    const Topoid modelFace_;
};

} // namespace

std::optional<FlipFaces> findFlipFaces(const MBE1& edge) {
    if (edge.faceCount() != 3)
        return std::nullopt;
    SmallVector<MBE2*, 3> outer;
    MBE2* inner = nullptr;
    for (MBE2* face : edge.getMBE2List()) {
        if (face->tetCount() == 2)
            inner = face;
        else
            outer.push_back(face);
    }
    // Two outer triangles out of three also prove that `inner` was set.
    if (outer.size() != 2 || outer[0]->getTopoid() != outer[1]->getTopoid())
        return std::nullopt;
    return FlipFaces{outer[0], outer[1], inner};
}

bool boundaryEdgeFlipImproves(const MBE1& edge, const FlipFaces& faces) {
    if (!isFlippable(edge) || faces.first->getTopoid() != faces.second->getTopoid())
        return false;
    const Flip flip(edge, faces);
    // The cheap lookup comes first and the measure, which may have to build an edge, last.
    return flip.isNewEdgeAbsent() && flip.hasAgreeingNormals() &&
           flip.exceeds(measureToBeat(faces.inner->getMBE3s(), kImprovementFactor));
}

bool boundaryEdgeFlipValid(const MBE1& edge, const FlipFaces& faces) {
    if (!isFlippable(edge))
        return false;
    const Flip flip(edge, faces);
    return flip.isNewEdgeAbsent() && flip.exceeds(getMesherParameter(Parameter::MinTetShapeMeasure));
}

Status flipBoundaryEdge(MBE1& edge, const FlipFaces& faces, Topoid volume, Requeue requeue, const LinkSets& links) {
    if (!isFlippable(edge))
        return Status::Ok;
    const Flip flip(edge, faces);
    MBE1* diagonal = nullptr;
    // The diagonal is made before anything is taken away, so a failure here leaves the old
    // triangles and tetrahedra in place.
    TS_TRY(reportingAllocation(kFlipAllocation, [&] {
        diagonal = flip.makeEdge(links.edges);
        return diagonal ? Status::Ok : fail();
    }));
    // isFlippable asks for this flag, so without it the diagonal could never be flipped in its
    // turn.
    diagonal->setOnModelEdge(true);

    const std::array oldFaces{faces.first, faces.second};
    for (std::size_t i = 0; i < oldFaces.size(); ++i) {
        FaceTraits traits(*oldFaces[i]);
        // Each new triangle covers part of both old ones, so it is planar only if both were.
        traits.planar = faces.first->isFlaggedPlanar() && faces.second->isFlaggedPlanar();
        MBE2* successor = traits.makeFace(flip.newFaces()[i], links);
        if (!successor)
            return fail();
        removeFromModelFace(*oldFaces[i]);
        addToModelFace(*successor);
        TS_TRY(retireFace(*oldFaces[i]));
    }
    TS_TRY(retireEdge(edge));

    // Read before replaceTets, because the requeue below finds the two new tetrahedra by this id
    // and the next.
    const std::int32_t firstNewTet = MBE3::getNextId();
    TS_TRY(replaceTets(faces.inner->getMBE3s(), flip.newTets(), volume, links));
    if (requeue == Requeue::Around)
        for (int i = 0; i < 4; ++i)
            for (const std::int32_t id : {firstNewTet, firstNewTet + 1})
                TS_TRY(MBE3::findById(id)->getMBE2(i)->notify(MBEEvent::Requeue));
    return Status::Ok;
}

} // namespace tessara::mesher
