/*
 * Turns a kernel solid into the vertices, edges, faces and region that the engine meshes, and
 * answers geometric questions about them. Construction restates the boundary, builds the cells
 * from it, measures the volume, finds the inner shells and refuses the part if a face misses its
 * edges. Later queries read what was built then, and those that evaluate geometry run inside
 * guarded. Entities are numbered from 1 but boundary faces are indexed from 0, so code that
 * crosses between them shifts by one. Links to database objects are kept apart, in two maps that
 * mirror each other.
 */
#include "host/model/solid_model.h"

#include "host/model/kernel/cell_complex.h"
#include "host/model/kernel/coordinates.h"
#include "host/model/kernel/kernel_soundness.h"
#include "host/model/kernel/measures.h"
#include "host/model/kernel/touching_faces.h"
#include "host/model/model_error.h"

#include <BRepClass3d.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace tessara::host {
namespace {

/// Keeps the kernel's own exceptions, which are no std::exception, inside this folder.
template <class Work>
auto guarded(Work work) try {
    // A ModelError or ModelFault thrown by the work is no Standard_Failure, so it passes through
    // with its own text.
    return work();
} catch (const Standard_Failure&) {
    throw ModelError("the solid is damaged: its geometry cannot be evaluated; repair it and export it again");
}

// The split must come last: it recognises a whole sphere or torus by its empty list of uses, and
// an edge still waiting to be dropped would hide it.
Boundary boundaryForMeshing(const TopoDS_Shape& solid) {
    Boundary boundary = extractBoundary(solid);
    joinCylinderRings(boundary);
    dropNeedlessEdges(boundary);
    splitUnboundedFaces(boundary);
    return boundary;
}

/// To a vertex, to an edge, or to the surface of a face within its parameter box.
double distanceToGeometry(const QelEntity& entity, const Xyz& point) {
    // For a face only the parameter box limits the foot, so the foot may fall in a hole. The
    // result can then be less than the distance to the trimmed face but not more, which nearestAll
    // relies on.
    const Xyz foot = entity.dimension() == kVertexDimension ? entity.pointGeom()->position()
                     : entity.dimension() == kEdgeDimension
                         ? entity.curveGeom()->project(point, kNoStart).point
                         : entity.surfaceGeom()->project(point, {kNoStart, kNoStart}).point;
    return toPoint(foot).Distance(toPoint(point));
}

// The views refer to string literals, so a description may outlive the entity it came from.
std::string_view kindOf(const QelEntity& entity) {
    switch (entity.geomType()) {
    case GeomType::Point:
        return "point";
    case GeomType::Line:
        return "line";
    case GeomType::Circle:
        return entity.isClosed() ? "circle" : "arc";
    case GeomType::Plane:
        return "plane";
    case GeomType::Cylinder:
        return "cylinder";
    case GeomType::Cone:
        return "cone";
    case GeomType::Sphere:
        return "sphere";
    case GeomType::Torus:
        return "torus";
    case GeomType::NurbsCurve:
    case GeomType::NurbsSurface:
        return "nurbs";
    default:
        return entity.dimension() == kEdgeDimension ? "curve" : "surface";
    }
}

/// Whether the edges of a face, as restated here, lie on its surface within `widestGap`.
bool meetsItsEdges(const QelEntity& face, double widestGap) {
    for (const QelUse& use : face.downUses()) {
        const QelEntity& edge = use.usedEntity();
        if (edge.dimension() != kEdgeDimension)
            continue;
        // The middle is tested as well as the ends, because an edge can start and finish on the
        // surface and still bulge away from it.
        bool fits = distanceToGeometry(face, edge.curveGeom()->point(0.5)) <= widestGap;
        double end = 0;
        for (const QelUse& vertex : edge.downUses()) {
            // The parameter runs 0, then 1, so an edge must list its start vertex before its end
            // vertex. Each end has to meet both its vertex and the face.
            const Xyz endPoint = edge.curveGeom()->point(end++);
            fits = fits && distanceToGeometry(vertex.usedEntity(), endPoint) <= widestGap &&
                   distanceToGeometry(face, endPoint) <= widestGap;
        }
        if (!fits)
            return false;
    }
    return true;
}

/// The kernel mends what it reads by widening tolerances, so a wrong number in a file survives as a gap. But a face
/// that misses its edges only as this program restated it is the program's own failure: the file is damaged only
/// when the kernel's data, or its own check, say so too.
[[noreturn]] void refuseFace(const QelEntity& face, const Boundary::Face& source, const TopoDS_Shape& solid,
                             double widestGap) {
    const std::string number = std::to_string(topoidNumber(face.id()));
    // Both conditions must hold to call the part sound; the validity check runs only if the
    // kernel's own gap is within the limit.
    if (widestKernelGap(source) <= widestGap && isKernelValid(solid))
        throw ModelFault("face " + number + " (" + std::string(kindOf(face)) +
                         ") is sound, but this program could not restate it for meshing; please report the fault "
                         "with the file");
    throw ModelError("the solid is damaged: face " + number +
                     " does not meet its edges; repair it and export it again");
}

// Picks the candidate whose nearest edge or vertex is farthest away. There must be at least one
// candidate, since the first is the fallback when none has any clearance. On a face without uses
// the clearance stays infinite and the first candidate wins.
Xyz pointClearOfEdges(const QelEntity& face, const std::vector<gp_Pnt>& candidates) {
    constexpr double kNoticeablyBetter = 1.001;
    Xyz best = toXyz(candidates.front());
    double widest = 0;
    for (const gp_Pnt& candidate : candidates) {
        double clearance = HUGE_VAL;
        // The walk stops as soon as the clearance falls to the best so far, since further uses can
        // only lower it.
        for (const QelUse* use = face.firstDownUse(); use && clearance > widest; use = use->nextDown())
            clearance = std::min(clearance, distanceToGeometry(use->usedEntity(), toXyz(candidate)));
        // Near ties keep the earlier candidate, so rounding does not decide between equally good
        // points. With a best of 2.0, a clearance of 2.001 is turned down, as it must exceed
        // 2.002.
        if (clearance > kNoticeablyBetter * widest) {
            widest = clearance;
            best = toXyz(candidate);
        }
    }
    return best;
}

/// Out of the material, at the point of the face's surface nearest to `point`.
gp_Vec outwardNormal(const QelEntity& face, const Xyz& point) {
    const Uv uv = face.surfaceGeom()->project(point, {kNoStart, kNoStart}).uv;
    // The surface normal is reversed when exactly one of the two senses is: the face against its
    // surface, or the region's use against the face. The face must have an up use.
    const bool agrees = face.sameSense() == face.firstUpUse()->sense();
    const gp_Vec normal(toPoint(face.surfaceGeom()->normal(uv.u, uv.v)).XYZ());
    return agrees ? normal : normal.Reversed();
}

/// The faces that meet `face` at an edge back to back, where the material or the gap between them ends in no angle.
std::vector<Topoid> facesBackToBack(const QelEntity& face) {
    // Normals count as opposite within about 0.8 degrees of 180. They are compared at the middle
    // of the shared edge only.
    constexpr double kAntiparallelCosine = -0.9999;
    std::vector<Topoid> faces;
    for (const QelUse& edgeUse : face.downUses()) {
        const QelEntity& edge = edgeUse.usedEntity();
        if (edge.dimension() != kEdgeDimension)
            continue;
        const Xyz middle = edge.curveGeom()->point(0.5);
        const gp_Vec own = outwardNormal(face, middle);
        for (const QelUse& faceUse : edge.upUses()) {
            const QelEntity& other = faceUse.user();
            if (&other != &face &&
                own.Normalized().Dot(outwardNormal(other, middle).Normalized()) < kAntiparallelCosine)
                faces.push_back(other.id());
        }
    }
    // A neighbour met along two such edges is listed twice; facesTouching removes the repeats.
    return faces;
}

/// The faces of each shell but the outer one, as a cavity sealed inside the solid has: faces joined through their
/// edges, no kernel face of which lies on the solid's outer shell.
std::vector<std::vector<Topoid>> innerShellsOf(const Boundary& boundary, const TopoDS_Shape& shape) {
    TopExp_Explorer solids(shape, TopAbs_SOLID);
    if (!solids.More())
        return {};
    TopTools_IndexedMapOfShape outer;
    TopExp::MapShapes(BRepClass3d::OuterShell(TopoDS::Solid(solids.Current())), TopAbs_FACE, outer);

    // A union-find forest: each face starts as its own root, and faces that share an edge end up
    // under one root.
    std::vector<std::size_t> shellOf(boundary.faces.size());
    std::iota(shellOf.begin(), shellOf.end(), std::size_t{0});
    const auto root = [&](std::size_t face) {
        // Each step also points the face at its grandparent, which keeps later walks short.
        while (shellOf[face] != face)
            face = shellOf[face] = shellOf[shellOf[face]];
        return face;
    };
    constexpr std::size_t kNoFace = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> firstFaceOn(boundary.edges.size(), kNoFace);
    for (std::size_t face = 0; face < boundary.faces.size(); ++face)
        for (const Boundary::EdgeUse& use : boundary.faces[face].uses) {
            // The first face on an edge stands for it, and later ones join that face's group. If
            // faces 0 and 1 both use edge 5, face 0 is noted first, then root 1 is hung under root
            // 0.
            if (firstFaceOn[use.edge] == kNoFace)
                firstFaceOn[use.edge] = face;
            shellOf[root(face)] = root(firstFaceOn[use.edge]);
        }

    std::map<std::size_t, std::vector<Topoid>> shells;
    std::set<std::size_t> touchOuter;
    for (std::size_t face = 0; face < boundary.faces.size(); ++face) {
        const std::size_t shell = root(face);
        // Faces are visited in ascending order, so each group's list is already sorted.
        shells[shell].push_back(makeTopoid(kFaceDimension, static_cast<std::uint32_t>(face + 1)));
        // One piece on the outer shell is enough, because a face may consist of several kernel
        // faces and the whole group is joined to it.
        if (std::ranges::any_of(boundary.faces[face].pieces,
                                [&](const TopoDS_Face& piece) { return outer.Contains(piece); }))
            touchOuter.insert(shell);
    }
    std::vector<std::vector<Topoid>> inner;
    // Faces cut by splitUnboundedFaces carry newly built pieces that the outer shell does not
    // contain. If no group can be matched to that shell, none is reported as a cavity.
    if (touchOuter.empty())
        return inner;
    for (auto& [shell, faces] : shells)
        if (!touchOuter.contains(shell))
            inner.push_back(std::move(faces));
    return inner;
}

} // namespace

// Members are initialised in the order of their declaration, so boundary must stay above cells,
// which is built from it.
struct SolidModel::Content {
    explicit Content(const TopoDS_Shape& shape) : solid(shape), boundary(boundaryForMeshing(shape)), cells(boundary) {}

    // Face 1 is boundary.faces[0]. A number beyond the last face makes at throw std::out_of_range,
    // which guarded does not translate.
    const Boundary::Face& face(Topoid id) const { return boundary.faces.at(topoidNumber(id) - 1); }

    double distanceToFace(Topoid id, const Xyz& point) const {
        // The nearest point lies either inside the face or on its rim, so the interior distance is
        // compared with that of each bounding entity and the least is kept.
        double distance = distanceToInterior(face(id), toPoint(point));
        for (const QelUse& use : cells.find(id)->downUses())
            distance = std::min(distance, distanceToGeometry(use.usedEntity(), point));
        return distance;
    }

    TopoDS_Shape solid;
    Boundary boundary;
    CellComplex cells;
    double roughVolume = 0;
    std::vector<std::vector<Topoid>> innerShells;
};

SolidModel::SolidModel(const TopoDS_Shape& solid) {
    constexpr double kWidestRelativeGap = 0.005;
    guarded([&] {
        // This must come first, as size, getRegion and the steps below all read content_.
        content_ = std::make_unique<Content>(solid);
        content_->roughVolume = requireVolume(solid);
        content_->innerShells = innerShellsOf(content_->boundary, solid);
        // The permitted gap grows with the part: a diagonal of 200 mm allows 1 mm.
        const double widestGap = kWidestRelativeGap * size();
        for (const QelUse& use : getRegion()->downUses())
            if (const QelEntity& face = use.usedEntity(); !meetsItsEdges(face, widestGap))
                refuseFace(face, content_->face(face.id()), solid, widestGap);
    });
}

// Defined here because unique_ptr needs the complete Content to delete it, and the header only
// declares that type.
SolidModel::~SolidModel() = default;

const QelEntity* SolidModel::getEntity(Topoid id) const {
    return content_->cells.find(id);
}

std::uint32_t SolidModel::count(int dimension) const {
    return content_->cells.count(dimension);
}

// Integrates the kernel's solid again on every call, whereas roughVolume returns the figure stored
// at construction.
double SolidModel::volume() const {
    return guarded([&] { return volumeOf(content_->solid); });
}

double SolidModel::roughVolume() const {
    return content_->roughVolume;
}

double SolidModel::area(Topoid face, bool quickly) const {
    return guarded([&] { return areaOf(content_->face(face), quickly); });
}

const std::vector<std::vector<Topoid>>& SolidModel::innerShells() const {
    return content_->innerShells;
}

double SolidModel::size() const {
    return content_->boundary.size;
}

EntityDescription SolidModel::describe(Topoid id) const {
    return guarded([&]() -> EntityDescription {
        const QelEntity& entity = *getEntity(id);
        if (entity.dimension() == kVertexDimension)
            return {kindOf(entity), 0, entity.pointGeom()->position()};
        if (entity.dimension() == kEdgeDimension)
            return {kindOf(entity), entity.curveGeom()->length(0, 1), entity.curveGeom()->point(0.5)};
        const Boundary::Face& face = content_->face(id);
        return {kindOf(entity), areaOf(face), pointClearOfEdges(entity, innerPoints(face))};
    });
}

std::vector<Topoid> SolidModel::facesTouching(Topoid id) const {
    return guarded([&] {
        std::vector<Topoid> faces = facesBackToBack(*getEntity(id));
        // The qualifier is needed because the member function of the same name hides the free one.
        // That one finds faces sharing no edge with this face, so it complements facesBackToBack.
        for (const std::size_t index : host::facesTouching(content_->boundary, topoidNumber(id) - 1))
            faces.push_back(makeTopoid(kFaceDimension, static_cast<std::uint32_t>(index + 1)));
        std::ranges::sort(faces);
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
        return faces;
    });
}

// At least one entity of the dimension must exist, since the front of the list is taken unchecked.
Topoid SolidModel::nearest(int dimension, const Xyz& point) const {
    return nearestAll(dimension, point).front();
}

std::vector<Topoid> SolidModel::nearestAll(int dimension, const Xyz& point) const {
    return guarded([&] {
        // A face is no nearer than its surface, which is far cheaper to measure.
        std::vector<std::pair<double, Topoid>> candidates;
        for (std::uint32_t number = 1; number <= count(dimension); ++number) {
            const Topoid id = makeTopoid(dimension, number);
            candidates.emplace_back(distanceToGeometry(*getEntity(id), point), id);
        }
        // Ascending lower bounds let the loop below stop at the first one that is out of reach.
        std::ranges::sort(candidates);

        const double tie = content_->boundary.tolerance();
        double least = HUGE_VAL;
        std::vector<std::pair<double, Topoid>> measured;
        for (const auto& [atLeast, id] : candidates) {
            // With bounds 1, 2 and 5 and a tie of 0.001, the first face may measure 4 because the
            // point is over its hole, and the second 2.5. The third is then skipped, since 5
            // exceeds 2.501.
            if (atLeast > least + tie)
                break;
            const double distance = dimension == kFaceDimension ? content_->distanceToFace(id, point) : atLeast;
            measured.emplace_back(distance, id);
            least = std::min(least, distance);
        }
        // The least distance may have dropped after a face was measured, so all are tested again
        // against the final value; above, only the second face remains.
        std::vector<Topoid> nearest;
        for (const auto& [distance, id] : measured)
            if (distance <= least + tie)
                nearest.push_back(id);
        std::ranges::sort(nearest);
        return nearest;
    });
}

double SolidModel::distance(Topoid id, const Xyz& point) const {
    return guarded([&] {
        return topoidDimension(id) == kFaceDimension ? content_->distanceToFace(id, point)
                                                     : distanceToGeometry(*getEntity(id), point);
    });
}

// The list is overwritten even when nothing is attached, so no earlier content survives.
void SolidModel::getAttachedIds(Topoid id, TSIdList& ids) const {
    const auto found = objectsOn_.find(id);
    ids = found == objectsOn_.end() ? TSIdList() : found->second;
}

// The second map is changed only when the first add answers true, so both record the same pairs,
// which unlink depends on.
void SolidModel::link(Topoid entity, ObjectId object) {
    if (objectsOn_[entity].add(object, false))
        entitiesOf_[object].add(entity, true);
}

void SolidModel::unlink(ObjectId object) {
    // For an unknown object the lookup creates an empty list, which the erase below removes again.
    // The entities must be walked before that erase.
    for (const Topoid entity : entitiesOf_[object])
        objectsOn_[entity].remove(object);
    entitiesOf_.erase(object);
}

TSIdList SolidModel::linkedEntities(ObjectId object) const {
    const auto found = entitiesOf_.find(object);
    return found == entitiesOf_.end() ? TSIdList() : found->second;
}

} // namespace tessara::host
