// Recognises narrow faces and measures their width.

#include "mesher/attributes/circle_pair.h"
#include "mesher/attributes/curve_gap.h"
#include "mesher/attributes/mb_point.h"
#include "mesher/attributes/mesh_att_data.h"
#include "mesher/attributes/run_state.h"
#include "mesher/geometry/cell_queries.h"
#include "mesher/geometry/surface.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessara::mesher {

namespace {

struct Feature {
    FeatureCode code;
    double measure;
};

const Curve& curveOf(const QelEntity& edge) {
    return *attributeOf(edge).curve();
}

bool isRing(const MeshAttData& edge) {
    return edge.getResolvedBoundingEntities().size() <= 1;
}

std::optional<Feature> recogniseCircularFeature(const MeshAttData& face, const MeshAttData& a, const MeshAttData& b) {
    constexpr double kParallelCosine = 0.999;
    constexpr double kConcentricFraction = 1e-6;
    const auto circles = CirclePair::of(a, b);
    if (!face.surface() || !circles || std::abs(circles->normalCosine()) < kParallelCosine)
        return std::nullopt;

    const double height = circles->centreDistance();
    switch (face.surface()->surfaceKind()) {
    case SurfaceKind::Plane:
        if (isRing(a) && isRing(b) && height <= circles->largerRadius() * kConcentricFraction)
            return Feature{FeatureCode::Annulus, circles->radiusDifference()};
        return std::nullopt;
    case SurfaceKind::Cylinder: {
        const double radius = face.entity().dataAs<QelCylinderData>()->radius();
        if (radius >= height)
            return Feature{FeatureCode::CylinderBand, height};
        return Feature{FeatureCode::SlenderCylinder, std::abs(radius)};
    }
    case SurfaceKind::Cone:
        return Feature{FeatureCode::ConeBand, circles->width()};
    case SurfaceKind::Sphere:
        return Feature{FeatureCode::SphereBand, circles->width()};
    case SurfaceKind::Torus:
        return Feature{FeatureCode::TorusBand, circles->width()};
    default:
        return std::nullopt;
    }
}

/// Finds the width of a face with one loop that is long and narrow throughout, or that tapers to a point.
class ThinFace {
public:
    ThinFace(const MeshAttData& face, const CellList& edges) : face_(face), edges_(edges) {}

    /// Leaves `width` empty for a face that is not thin.
    Status measure(std::optional<double>& width);

private:
    /// One vertex of the loop.
    struct AttPointRec {
        LoopNeighbours edges;
        Point3 position;
        SurfaceNormal normal;
        bool sharp = false; ///< The face ends in a point here, so the vertex tells nothing of its width.
    };

    bool collectCorners();
    static Status judgeSharpness(AttPointRec& corner);
    bool isElongated(double& longestEdge) const;
    Status findWidestPlace(double squaredLimit, double& squaredWidth) const;
    Status widenTo(const Point3& point, const QelEntity* ownA, const QelEntity* ownB, double& squaredWidth) const;

    const MeshAttData& face_;
    const CellList& edges_;
    std::vector<AttPointRec> corners_;
};

Status ThinFace::measure(std::optional<double>& width) {
    constexpr double kWidestFraction = 0.1; // of the longest edge
    if (!cellsConnected(edges_, kEdgeDimension) || !collectCorners())
        return Status::Ok;
    for (AttPointRec& corner : corners_)
        TS_TRY(judgeSharpness(corner));

    double longestEdge = 0.0;
    if (!isElongated(longestEdge))
        return Status::Ok;

    const double limit = kWidestFraction * longestEdge;
    double squaredWidth = 0.0;
    TS_TRY(findWidestPlace(limit * limit, squaredWidth));
    if (squaredWidth <= limit * limit)
        width = std::sqrt(squaredWidth);
    return Status::Ok;
}

/// False when the boundary is no simple loop, or the surface gives no normal at one of its vertices.
bool ThinFace::collectCorners() {
    for (const QelEntity* vertex : cellClosure(face_.entity(), kVertexDimension)) {
        const auto neighbours = loopNeighboursAtVertex(face_.entity(), edges_, *vertex);
        const Point3* position = attributeOf(*vertex).geom().pointPosition();
        if (!neighbours || !position)
            return false;
        corners_.push_back({*neighbours, *position, {}});
    }
    return std::ranges::all_of(corners_, [this](AttPointRec& corner) {
        MBPoint point;
        point.setOnSurface(corner.position, face_.id(), kNoStartUv);
        return point.getSurfaceNormal(face_.id(), corner.normal) == Status::Ok;
    });
}

/// The unit vector from a vertex to the point of its edge that lies `fraction` of the parameter range away.
Status directionAlong(const QelEntity& edge, bool fromStart, const Point3& vertex, double fraction,
                      Vector3& direction) {
    const Curve& curve = curveOf(edge);
    const Interval range = curve.range();
    const double step = fraction * range.span();
    Point3 point;
    TS_TRY(curve.evaluate(static_cast<float>(fromStart ? range.min + step : range.max - step), point));
    direction = (point - vertex).normalized();
    return Status::Ok;
}

Status ThinFace::judgeSharpness(AttPointRec& corner) {
    constexpr double kSharpCosine = 0.9848; // 10 degrees
    constexpr double kTangentCosine = 0.999;
    corner.sharp = corner.normal.singular;
    if (corner.sharp)
        return Status::Ok;

    Vector3 leaving, arriving;
    const auto lookAlongEdges = [&](double fraction) {
        const LoopNeighbours& edges = corner.edges;
        TS_TRY(directionAlong(*edges.edgeA, edges.firstEndA, corner.position, fraction, leaving));
        return directionAlong(*edges.edgeB, edges.firstEndB, corner.position, fraction, arriving);
    };
    TS_TRY(lookAlongEdges(0.001));
    if (leaving.dot(arriving) <= kSharpCosine)
        return Status::Ok;
    // Tangent edges do not show on which side the face lies; their middles may.
    if (leaving.dot(arriving) > kTangentCosine) {
        TS_TRY(lookAlongEdges(0.5));
        if (leaving.dot(arriving) > kTangentCosine)
            return Status::Ok;
    }
    // A narrow notch has the same angle as a narrow tip, but turns the other way.
    corner.sharp = leaving.cross(arriving).dot(corner.normal.normal) > 0.0;
    return Status::Ok;
}

bool ThinFace::isElongated(double& longestEdge) const {
    constexpr double kLeastLengthRatio = 10.0;
    const auto length = [](const QelEntity* edge) { return curveOf(*edge).length(); };
    const auto [shortest, longest] = std::ranges::minmax(edges_, {}, length);
    longestEdge = length(longest);
    if (length(shortest) == 0.0)
        return false;
    return longestEdge / length(shortest) >= kLeastLengthRatio || std::ranges::any_of(corners_, &AttPointRec::sharp);
}

/// Looks across the face from every blunt vertex and every edge's middle; stops once the limit is passed.
Status ThinFace::findWidestPlace(double squaredLimit, double& squaredWidth) const {
    for (const AttPointRec& corner : corners_)
        if (!corner.sharp && squaredWidth <= squaredLimit)
            TS_TRY(widenTo(corner.position, corner.edges.edgeA, corner.edges.edgeB, squaredWidth));
    for (const QelEntity* edge : edges_) {
        if (squaredWidth > squaredLimit)
            break;
        Point3 middle;
        TS_TRY(curveOf(*edge).evaluate(curveOf(*edge).range().middle(), middle));
        TS_TRY(widenTo(middle, edge, nullptr, squaredWidth));
    }
    return Status::Ok;
}

/// Raises `squaredWidth` to the squared distance from the point to the nearest edge that is not its own.
Status ThinFace::widenTo(const Point3& point, const QelEntity* ownA, const QelEntity* ownB,
                         double& squaredWidth) const {
    double nearest = HUGE_VAL;
    for (const QelEntity* edge : edges_) {
        if (edge == ownA || edge == ownB)
            continue;
        CurvePoint foot;
        TS_TRY(curveOf(*edge).project(point, noStartParameter, foot));
        nearest = std::min(nearest, point.squaredDistance(foot.point));
        if (nearest <= squaredWidth)
            return Status::Ok;
    }
    squaredWidth = nearest;
    return Status::Ok;
}

} // namespace

Status MeshAttData::computeFaceSizeMeasure() {
    if (!isFace())
        return Status::Ok;
    const CellList edges = cellClosure(entity(), kEdgeDimension);
    if (edges.empty() || std::ranges::any_of(edges, [](const QelEntity* edge) { return !attributeOf(*edge).curve(); }))
        return fail();

    if (edges.size() != 2) {
        std::optional<double> width;
        TS_TRY(ThinFace(*this, edges).measure(width));
        if (width)
            setSizeMeasure(*width);
    } else if (const auto feature = recogniseCircularFeature(*this, attributeOf(*edges[0]), attributeOf(*edges[1]))) {
        featureCode_ = feature->code;
        setSizeMeasure(feature->measure);
    } else {
        double squaredGap = 0.0;
        TS_TRY(sampledSquaredGap(curveOf(*edges[0]), 1, curveOf(*edges[1]), squaredGap));
        featureCode_ = FeatureCode::TwoEdges;
        setSizeMeasure(std::sqrt(squaredGap));
    }
    return Status::Ok;
}

} // namespace tessara::mesher
