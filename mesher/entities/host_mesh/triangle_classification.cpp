#include "mesher/entities/host_mesh/triangle_classification.h"

#include "mesher/attributes/run_state.h"
#include "mesher/foundation/small_vector.h"
#include "mesher/geometry/surface.h"

#include <algorithm>
#include <limits>

namespace tessara::mesher {

namespace {

using FaceList = SmallVector<MeshAttData*, 6>;

bool isFaceId(Topoid id) {
    return topoidDimension(id) == kFaceDimension;
}

/// Whether a mesh edge on `entity` lies on `face` or its boundary.
bool liesOn(Topoid entity, const MeshAttData& face) {
    if (topoidDimension(entity) != kEdgeDimension)
        return entity == face.id();
    for (const QelUse& use : findAttribute(entity)->entity().upUses())
        if (use.user().id() == face.id())
            return true;
    return false;
}

bool holdsAllEdges(const MeshAttData& face, const ElementSide& side) {
    return std::ranges::all_of(side.edges, [&face](Topoid edge) { return liesOn(edge, face); });
}

/// A sheet inside the material, which the body uses from both sides.
bool isTwoSided(const MeshAttData& face) {
    const QelUse* use = face.entity().firstUpUse();
    return use && use->nextUp();
}

/// The faces that the edges lie in or between, in the order of the edges.
FaceList facesOfEdges(const ElementSide& side) {
    FaceList faces;
    const auto add = [&faces](MeshAttData* face) {
        if (std::ranges::find(faces, face) == faces.end())
            faces.push_back(face);
    };
    for (const Topoid edge : side.edges) {
        if (isFaceId(edge))
            add(findAttribute(edge));
        else if (topoidDimension(edge) == kEdgeDimension)
            for (const QelUse& use : findAttribute(edge)->entity().upUses())
                add(&attributeOf(use.user()));
    }
    return faces;
}

/// A face that two of the edges lie in; else the first face among edges of which one lies on a model edge; else 0.
/// This does not ask the model, so it also holds where defeaturing has joined faces that the model keeps apart.
Topoid faceNamedByEdges(const std::array<Topoid, 3>& edges) {
    const auto anyHasDimension = [&edges](int dimension) {
        return std::ranges::find(edges, dimension, topoidDimension) != edges.end();
    };
    if (anyHasDimension(kVolumeDimension))
        return 0;
    for (const Topoid edge : edges)
        if (isFaceId(edge) && std::ranges::count(edges, edge) > 1)
            return edge;
    const auto face = std::ranges::find_if(edges, isFaceId);
    return face != edges.end() && anyHasDimension(kEdgeDimension) ? *face : 0;
}

Point3 centroidOf(const ElementSide& side) {
    return side.corners[0].centroid3(side.corners[1], side.corners[2]);
}

/// The first of equals; null among none.
Status findNearestFace(const FaceList& faces, const Point3& point, MeshAttData*& nearest) {
    nearest = faces.empty() ? nullptr : faces.front();
    if (faces.size() < 2)
        return Status::Ok;
    double least = std::numeric_limits<double>::infinity();
    for (MeshAttData* face : faces) {
        SurfacePoint projected;
        if (!face->surface())
            return fail();
        TS_TRY(face->surface()->project(kNoStartUv, point, projected));
        if (const double distance = point.squaredDistance(projected.point); distance < least) {
            least = distance;
            nearest = face;
        }
    }
    return Status::Ok;
}

template <class Predicate>
FaceList those(const FaceList& faces, Predicate wanted) {
    FaceList kept;
    std::copy_if(faces.begin(), faces.end(), std::back_inserter(kept), wanted);
    return kept;
}

Status findBoundaryFace(const ElementSide& side, MeshAttData*& face) {
    if (const Topoid named = faceNamedByEdges(side.edges)) {
        face = findAttribute(named);
        return Status::Ok;
    }
    // Distance cannot tell two faces of one surface apart, so it only decides what the topology leaves open.
    const FaceList all = facesOfEdges(side);
    const FaceList common = those(all, [&side](const MeshAttData* each) { return holdsAllEdges(*each, side); });
    TS_TRY(findNearestFace(common.empty() ? all : common, centroidOf(side), face));
    return face ? Status::Ok : fail("TSmeshtoMBE", 0, " A boundary triangle lies on no face of the model ");
}

Status findInnerSheet(const ElementSide& side, MeshAttData*& face) {
    const auto isSheet = [&side](const MeshAttData* each) { return isTwoSided(*each) && holdsAllEdges(*each, side); };
    return findNearestFace(those(facesOfEdges(side), isSheet), centroidOf(side), face);
}

Status opposesFace(const ElementSide& side, const MeshAttData& face, bool& opposes) {
    // The use says on which side of the face the material is. That is exact, whereas the plane of the corners of a
    // strongly curved triangle may stand at any angle to the surface.
    if (const QelUse* use = face.entity().firstUpUse(); use && !isTwoSided(face)) {
        opposes = use->sense();
        return Status::Ok;
    }
    SurfacePoint projected;
    Vector3 normal;
    if (!face.surface())
        return fail();
    TS_TRY(face.surface()->projectWithNormal(kNoStartUv, centroidOf(side), projected, normal));
    const auto& [a, b, c] = side.corners;
    opposes = (b - a).cross(c - b).dot(normal) < 0.0;
    return Status::Ok;
}

} // namespace

Status classifyElementSide(const ElementSide& side, OrientedAtt& face) {
    face = {};
    TS_TRY(side.shared ? findInnerSheet(side, face.attribute) : findBoundaryFace(side, face.attribute));
    return face.attribute ? opposesFace(side, *face.attribute, face.reversed) : Status::Ok;
}

} // namespace tessara::mesher
