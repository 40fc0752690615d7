// Builds the mesher's own geometry for a host entity.

#include "mesher/attributes/mb_point.h"
#include "mesher/attributes/mesh_att_data.h"
#include "mesher/attributes/run_state.h"
#include "mesher/geometry/arc_curve.h"
#include "mesher/geometry/circle_curve.h"
#include "mesher/geometry/cone_surf.h"
#include "mesher/geometry/cyl_surf.h"
#include "mesher/geometry/line_curve.h"
#include "mesher/geometry/nurbs_curve.h"
#include "mesher/geometry/nurbs_surf.h"
#include "mesher/geometry/plane_surf.h"
#include "mesher/geometry/qel_curve.h"
#include "mesher/geometry/qel_surf.h"
#include "mesher/geometry/sph_surf.h"
#include "mesher/geometry/torus_surf.h"

namespace tessara::mesher {

namespace {

/// Null for a curve that only the host can evaluate.
std::unique_ptr<Curve> makeOwnCurve(const QelEntity& edge) {
    // A circle entity covers arcs as well, so the full-circle test picks the class. Types without
    // a case, such as OtherCurve, give null, which sends initWithFallback straight to QelCurve.
    switch (edge.geomType()) {
    case GeomType::Line:
        return std::make_unique<LineCurve>();
    case GeomType::Circle:
        if (edge.isFullCircle())
            return std::make_unique<CircleCurve>();
        return std::make_unique<ArcCurve>();
    case GeomType::NurbsCurve:
        return std::make_unique<NurbsCurve>();
    default:
        return nullptr;
    }
}

/// Null for a surface that only the host can evaluate.
std::unique_ptr<Surface> makeOwnSurface(const QelEntity& face) {
    // OtherSurface and OtherSurface2 have no case here and end in the default, so their faces are
    // evaluated through QelSurf.
    switch (face.geomType()) {
    case GeomType::Plane:
        return std::make_unique<PlaneSurf>();
    case GeomType::Cylinder:
        return std::make_unique<CylSurf>();
    case GeomType::Cone:
        return std::make_unique<ConeSurf>();
    case GeomType::Sphere:
        return std::make_unique<SphSurf>();
    case GeomType::Torus:
        return std::make_unique<TorusSurf>();
    case GeomType::NurbsSurface:
        return std::make_unique<NurbsSurf>();
    default:
        return nullptr;
    }
}

/// Initialises `geometry`, putting the host-evaluated class in its place when it is null or refuses the entity.
template <class HostEvaluated, class Geometry>
Status initWithFallback(std::unique_ptr<Geometry>& geometry, const QelEntity& entity) {
    // The null test comes first, so init is called only on an object that exists.
    if (geometry && geometry->init(entity) == Status::Ok)
        return Status::Ok;
    // The assignment destroys an object whose init was refused, so none of its half-built state
    // survives. There is no further fallback: the status of the second init is the final one.
    geometry = std::make_unique<HostEvaluated>();
    return geometry->init(entity);
}

/// The lone vertex of a closed edge goes exactly to the start of the curve, where the edge's mesh begins. A full
/// circle needs no such care, since it takes its start from the vertex.
Point3 vertexPosition(const QelEntity& vertex) {
    const QelUse* use = vertex.firstUpUse();
    // Without a next use the vertex belongs to a single user. A vertex shared by two edges keeps
    // its own position.
    if (use && !use->nextUp()) {
        const QelEntity& user = use->user();
        // The dimension is tested first, so the questions about curves are put only to an edge. A
        // single down use means that this vertex is both ends of the edge.
        if (topoidDimension(user.id()) == kEdgeDimension && !user.isFullCircle() && !user.firstDownUse()->nextDown())
            return Point3(user.curveGeom()->point(user.curveGeom()->range().t0));
    }
    return Point3(vertex.pointGeom()->position());
}

} // namespace

Status MeshAttData::initFromEntity(Topoid id, Box& modelBox) {
    // A second call on a record that has its geometry changes nothing, neither id nor box.
    if (!geom_.isNone())
        return Status::Ok;
    id_ = id;
    entity_ = topologyRoot().getEntity(id);
    if (!entity_)
        return fail();
    // The range test guards the narrowing to eight bits. A dimension outside it leaves dimension_
    // as it was, which is kVertexDimension in a fresh record.
    if (const int dimension = entity_->dimension(); dimension >= kVertexDimension && dimension <= kVolumeDimension)
        dimension_ = static_cast<std::uint8_t>(dimension);
    box_.setEmpty();

    switch (entity_->geomType()) {
    case GeomType::Point:
        TS_TRY(buildPoint());
        break;
    case GeomType::Line:
    case GeomType::Circle:
    case GeomType::OtherCurve:
    case GeomType::OtherCurve2:
    case GeomType::NurbsCurve:
        TS_TRY(buildCurve(modelBox));
        break;
    case GeomType::Plane:
    case GeomType::Cylinder:
    case GeomType::Cone:
    case GeomType::Sphere:
    case GeomType::Torus:
    case GeomType::OtherSurface:
    case GeomType::OtherSurface2:
    case GeomType::NurbsSurface:
        TS_TRY(buildSurface());
        break;
    // An entity without geometry succeeds here before updateDefeaturable, so its flag keeps the
    // value it had, true in a fresh record.
    case GeomType::None:
        return Status::Ok;
    default:
        return Status::Failed;
    }
    updateDefeaturable(topologyRoot());
    return Status::Ok;
}

Status MeshAttData::buildPoint() {
    const Point3 position = vertexPosition(*entity_);
    // The test precedes the change to the box, so an infinite or NaN coordinate never reaches it.
    if (!position.isFinite())
        return fail(" mesh attributes ", 0, " Cannot create geometry point");
    box_.extend(position);
    return geom_.setPoint(std::make_unique<MBPoint>(position, id_));
}

Status MeshAttData::buildCurve(Box& modelBox) {
    std::unique_ptr<Curve> made = makeOwnCurve(*entity_);
    TS_TRY(initWithFallback<QelCurve>(made, *entity_));
    // The box is read before the move below, after which `made` is null.
    box_ = made->box();
    modelBox.unite(box_);
    TS_TRY(geom_.setCurve(std::move(made)));
    // The priority comes after setCurve because the method takes no argument and finds the curve
    // only through this record.
    computeEdgePriority();
    return Status::Ok;
}

// In contrast to buildCurve, box_ stays empty here and the model's box does not grow; growBox can
// add the boundary's boxes later.
Status MeshAttData::buildSurface() {
    std::unique_ptr<Surface> made = makeOwnSurface(*entity_);
    TS_TRY(initWithFallback<QelSurf>(made, *entity_));
    return geom_.setSurface(std::move(made));
}

} // namespace tessara::mesher
