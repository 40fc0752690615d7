// The model entities around those that a node or an edge lies on.

#include "mesher/attributes/run_state.h"
#include "mesher/entities/mbe1.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

/// Keeps the list in order of id; an attribute that it holds already keeps its orientation.
void addAttribute(OrientedAttList& list, const OrientedAtt& entry) {
    const auto idOf = [](const OrientedAtt& other) { return other.attribute->id(); };
    const auto place = std::ranges::lower_bound(list, idOf(entry), {}, idOf);
    if (place == list.end() || place->attribute != entry.attribute)
        list.insert(place, entry);
}

/// Of `topoids` from `lowestDimension` up: the users of each vertex and edge, and each face itself.
Status collectAround(const TopoidSet& topoids, int lowestDimension, OrientedAttList& attributes) {
    attributes.clear();
    for (const Topoid topoid : topoids) {
        MeshAttData* attribute = findAttribute(topoid);
        if (!attribute)
            return fail();
        const int dimension = topoidDimension(topoid);
        if (dimension == kFaceDimension)
            addAttribute(attributes, {attribute, false});
        else if (dimension < kFaceDimension && dimension >= lowestDimension)
            for (const OrientedAtt& user : attribute->getResolvedUsingEntities())
                addAttribute(attributes, user);
    }
    return Status::Ok;
}

Status collectIds(const auto& entity, TopoidSet& topoids) {
    topoids.clear();
    OrientedAttList attributes;
    TS_TRY(entity.collectAttributes(attributes));
    for (const OrientedAtt& entry : attributes)
        addTopoid(topoids, entry.attribute->id());
    return Status::Ok;
}

} // namespace

Status MBE0::collectAttributes(OrientedAttList& attributes) const {
    return collectAround(point_->collectTopoids(), kVertexDimension, attributes);
}

Status MBE0::collectTopoids(TopoidSet& topoids) const {
    return collectIds(*this, topoids);
}

Status MBE1::collectAttributes(OrientedAttList& attributes) const {
    return collectAround(getClassifiedTopoids(), kEdgeDimension, attributes);
}

Status MBE1::collectTopoids(TopoidSet& topoids) const {
    return collectIds(*this, topoids);
}

} // namespace tessara::mesher
