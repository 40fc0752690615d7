#include "mesher/service/face_suppression.h"

#include "mesher/attributes/circle_pair.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/geometry/cell_queries.h"
#include "mesher/geometry/surface.h"

#include <algorithm>
#include <optional>

namespace tessara::mesher {

namespace {

/// Whether an edge or a cap may vanish together with the vertices directly on it.
bool isRemovableWithVertices(const MeshAttData& attribute) {
    const auto isLoadedVertex = [](const OrientedAtt& pair) {
        return pair.attribute->isVertex() && !pair.attribute->isDefeaturable();
    };
    return attribute.isDefeaturable() && std::ranges::none_of(attribute.getResolvedBoundingEntities(), isLoadedVertex);
}

// Pins and holes.

/// A cap is bounded by the pin's circle alone, or by that and a vertex such as a cone's apex.
bool isCap(const MeshAttData& face) {
    const OrientedAttList boundary = face.getResolvedBoundingEntities();
    if (boundary.size() == 2)
        return boundary[0].attribute->isVertex() || boundary[1].attribute->isVertex();
    return boundary.size() < 2;
}

bool isRemovableCap(const MeshAttData* cap) {
    if (!isRemovableWithVertices(*cap) || !cap->surface())
        return false;
    const SurfaceKind kind = cap->surface()->surfaceKind();
    return kind == SurfaceKind::Plane || kind == SurfaceKind::Cone || kind == SurfaceKind::Sphere;
}

bool regionKeepsAFace(const MeshAttData& cylinder, const AttSet& caps) {
    for (const QelUse& use : topologyRoot().getRegion()->downUses()) {
        const MeshAttData& face = attributeOf(use.usedEntity());
        if (!face.isSuppressed() && &face != &cylinder && !caps.holds(&face))
            return true;
    }
    return false;
}

void suppressThinCylinder(MeshAttData& face, RemovedIds& removed) {
    const CellList edges = cellClosure(face.entity(), kEdgeDimension);
    if (edges.size() != 2)
        return;
    MeshAttData& first = attributeOf(*edges[0]).resolved();
    MeshAttData& second = attributeOf(*edges[1]).resolved();
    const auto circles = CirclePair::of(first, second);
    if (!circles || !isRemovableWithVertices(first) || !isRemovableWithVertices(second))
        return;
    face.setSizeMeasure(circles->largerRadius());
    if (!isSmallFeature(face, circles->largerRadius()))
        return;

    AttSet caps = usersOf(first).unionWith(usersOf(second));
    caps.removeIf([&face](const MeshAttData* other) { return other == &face || !isCap(*other); });
    if (!std::ranges::all_of(caps, isRemovableCap) || !regionKeepsAFace(face, caps))
        return;

    for (MeshAttData* cap : caps)
        suppress(*cap, removed);
    suppress(first, removed);
    suppress(second, removed);
    suppress(face, removed);
}

// Faces that are closed by merging their two edges.

struct EdgePair {
    MeshAttData& first;
    MeshAttData& second;
};

/// Nothing unless the face may go and two different edges are all that is left of its boundary.
std::optional<EdgePair> edgesToMerge(const MeshAttData& face) {
    const OrientedAttList boundary = face.getResolvedBoundingEntities();
    if (!face.isDefeaturable() || boundary.size() != 2)
        return std::nullopt;
    MeshAttData& first = *boundary[0].attribute;
    MeshAttData& second = *boundary[1].attribute;
    if (&first == &second || !first.curve() || !second.curve())
        return std::nullopt;
    return EdgePair{first, second};
}

/// Which of two edges could become the slave. Closed edges merge without their vertices, so the slave's is lost.
struct Removable {
    bool first;
    bool second;

    Removable(const EdgePair& edges, bool verticesAreLost)
        : first(verticesAreLost ? isRemovableWithVertices(edges.first) : edges.first.isDefeaturable()),
          second(verticesAreLost ? isRemovableWithVertices(edges.second) : edges.second.isDefeaturable()) {}

    bool either() const { return first || second; }
    /// An edge that has to stay is the master, whatever is preferred.
    bool firstIsMaster(bool preferFirst) const { return first && second ? preferFirst : !first; }
};

void closeFace(MeshAttData& face, const EdgePair& edges, bool firstIsMaster, bool reversed, RemovedIds& removed) {
    if (firstIsMaster)
        mergeEdges(edges.first, edges.second, reversed, {&face}, removed);
    else
        mergeEdges(edges.second, edges.first, reversed, {&face}, removed);
}

/// The faces that meet `edge` but not `other`: the neighbours on that side of a band.
AttSet facesBeyond(MeshAttData& edge, MeshAttData& other) {
    AttSet faces = usersOf(edge);
    faces.removeIf([shared = usersOf(other)](const MeshAttData* face) { return shared.holds(face); });
    return faces;
}

/// The largest box diagonal of the faces beyond `edge`.
double largestExtentBeyond(MeshAttData& edge, MeshAttData& other) {
    double extent = 0.0;
    for (const MeshAttData* face : facesBeyond(edge, other))
        extent = std::max(extent, face->box().diagonal());
    return extent;
}

/// The mean of the faces' unit normals near a point, pointing out of the body.
Status meanOutwardNormal(const AttSet& faces, const Point3& point, Vector3& mean) {
    mean = Vector3::zero();
    for (const MeshAttData* face : faces) {
        SurfacePoint nearest;
        Vector3 normal;
        if (!face->surface())
            return fail();
        TS_TRY(face->surface()->projectWithNormal(kNoStartUv, point, nearest, normal));
        if (!normal.normalize())
            return fail();
        mean += face->entity().firstUpUse()->sense() ? normal : -normal;
    }
    return mean.normalize() ? Status::Ok : fail();
}

/// A band is the rim of a thin wall when the faces on its two sides look opposite ways, or are one and the same.
/// Closing it would leave the wall no thickness.
Status isRimOfThinWall(const EdgePair& edges, bool& rim) {
    const AttSet beyondFirst = facesBeyond(edges.first, edges.second);
    const AttSet beyondSecond = facesBeyond(edges.second, edges.first);
    rim = beyondFirst.empty() || beyondSecond.empty();
    if (rim)
        return Status::Ok;

    Point3 onFirst;
    TS_TRY(edges.first.curve()->evaluate(edges.first.curve()->range().middle(), onFirst));
    CurvePoint onSecond;
    TS_TRY(edges.second.curve()->project(onFirst, noStartParameter, onSecond));
    Vector3 firstNormal, secondNormal;
    TS_TRY(meanOutwardNormal(beyondFirst, onFirst, firstNormal));
    TS_TRY(meanOutwardNormal(beyondSecond, onSecond.point, secondNormal));
    rim = firstNormal.dot(secondNormal) < mesherParameters().edgeAngleCosineLimit;
    return Status::Ok;
}

Status collapseCircularBand(MeshAttData& face, RemovedIds& removed) {
    const auto edges = edgesToMerge(face);
    if (!edges)
        return Status::Ok;
    const Removable removable(*edges, /*verticesAreLost=*/true);
    const auto circles = CirclePair::of(edges->first, edges->second);
    if (!removable.either() || !circles)
        return Status::Ok;
    face.setSizeMeasure(circles->width());
    if (!isSmallFeature(face, circles->width()))
        return Status::Ok;
    bool rim = false;
    TS_TRY(isRimOfThinWall(*edges, rim));
    if (rim)
        return Status::Ok;

    // A flat ring keeps its outer circle, any other band its smaller one. The circles of a cylindrical band are one
    // size: it keeps the circle whose neighbours are smaller, so that the step moves onto the larger face, where it
    // is small next to the face. Moved onto a narrow ring, it would tilt the ring out of its plane.
    const double growth = circles->second.radius() - circles->first.radius();
    const SurfaceKind kind = face.surface()->surfaceKind();
    const double extentFirst = largestExtentBeyond(edges->first, edges->second);
    const double extentSecond = largestExtentBeyond(edges->second, edges->first);
    bool preferFirst = kind == SurfaceKind::Plane ? growth < 0.0 : growth > 0.0;
    if (kind == SurfaceKind::Cylinder && extentFirst != extentSecond)
        preferFirst = extentFirst < extentSecond;
    closeFace(face, *edges, removable.firstIsMaster(preferFirst), circles->normalCosine() < 0.0, removed);
    return Status::Ok;
}

/// Compares the order of two points of `first` with that of their projections on `second`. Both are taken before
/// the place where `second` starts, so that no seam lies between them.
Status closedCurvesRunOpposite(const Curve& first, const Curve& second, bool& opposite) {
    constexpr double kSameStartFraction = 1e-6;
    const Interval range = first.range();
    Point3 firstStart, secondStart;
    TS_TRY(first.evaluate(range.min, firstStart));
    TS_TRY(second.evaluate(second.range().min, secondStart));
    CurvePoint seam;
    TS_TRY(first.project(secondStart, noStartParameter, seam));

    const double toSeam = std::abs(seam.t - range.min);
    const bool startApart =
        firstStart.distance(seam.point) >= kSameStartFraction * std::max(first.length(), second.length()) &&
        toSeam >= kSameStartFraction * range.span();
    const double step = (startApart ? toSeam : range.span()) / 3.0;

    CurvePoint images[2];
    for (int i = 0; i < 2; ++i) {
        Point3 sample;
        TS_TRY(first.evaluate(range.min + (i + 1) * step, sample));
        TS_TRY(second.project(sample, noStartParameter, images[i]));
    }
    opposite = images[1].t < images[0].t;
    return Status::Ok;
}

/// Nothing unless both edges run between the same two vertices.
std::optional<bool> openEdgesRunOpposite(const EdgePair& edges) {
    const OrientedAttList first = edges.first.getResolvedBoundingEntities();
    const OrientedAttList second = edges.second.getResolvedBoundingEntities();
    if (first.size() != 2 || second.size() != 2)
        return std::nullopt;
    const AttSet secondEnds = toSet(second);
    if (!secondEnds.holds(first[0].attribute) || !secondEnds.holds(first[1].attribute))
        return std::nullopt;
    return first[0].attribute != second[0].attribute;
}

Status collapseTwoEdgeFace(MeshAttData& face, RemovedIds& removed) {
    const auto edges = edgesToMerge(face);
    if (!edges || face.getSizeMeasure() > getMesherParameter(Parameter::DefeatureShortLength))
        return Status::Ok;
    const Curve& first = *edges->first.curve();
    const Curve& second = *edges->second.curve();
    const bool closed = first.isClosed() && second.isClosed();
    const Removable removable(*edges, /*verticesAreLost=*/closed);
    if (!removable.either())
        return Status::Ok;

    bool reversed = false;
    if (closed)
        TS_TRY(closedCurvesRunOpposite(first, second, reversed));
    else if (const auto opposite = openEdgesRunOpposite(*edges))
        reversed = *opposite;
    else
        return Status::Ok;
    closeFace(face, *edges, removable.firstIsMaster(first.length() > second.length()), reversed, removed);
    return Status::Ok;
}

} // namespace

bool isSmallFeature(const MeshAttData& face, double width) {
    return width == 0.0 || width <= getMesherParameter(Parameter::DefeatureShortLength) ||
           face.box().diagonal() / width >= getMesherParameter(Parameter::DefeatureSlenderness);
}

Status defeatureFace(MeshAttData& face, RemovedIds& removed) {
    if (face.getMaster())
        return Status::Ok;
    switch (face.getFeatureCode()) {
    case FeatureCode::SlenderCylinder:
        suppressThinCylinder(face, removed);
        break;
    case FeatureCode::Annulus:
    case FeatureCode::CylinderBand:
    case FeatureCode::TorusBand:
    case FeatureCode::SphereBand:
    case FeatureCode::OtherBand:
        TS_TRY(collapseCircularBand(face, removed));
        break;
    case FeatureCode::TwoEdges:
        TS_TRY(collapseTwoEdgeFace(face, removed));
        break;
    case FeatureCode::ConeBand:
    case FeatureCode::None:
        break;
    }
    return Status::Ok;
}

} // namespace tessara::mesher
