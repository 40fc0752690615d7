// An attribute's mesh, its flags, and its relations to other attributes.

#include "mesher/attributes/mesh_att_data.h"

#include "interfaces/id_list.h"
#include "mesher/attributes/run_state.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

/// Of several pairs with one attribute, the first stays.
void makeUniqueById(OrientedAttList& pairs) {
    const auto id = [](const OrientedAtt& pair) { return pair.attribute->id(); };
    // unique removes only adjacent duplicates, hence the sort, and stability keeps the host's
    // order among equals. Thus 7 forward, 3 reversed, 7 reversed becomes 3 reversed, 7 forward.
    std::ranges::stable_sort(pairs, {}, id);
    pairs.erase(std::ranges::unique(pairs, {}, id).begin(), pairs.end());
}

// Suppression is tested on the entity itself, before its master is sought; setSuppressed passes
// the flag on to slaves. A use of false sense starts as reversed, and one reversed link to the
// master turns it back to forward.
void appendResolved(const QelEntity& entity, const QelUse& use, OrientedAttList& pairs) {
    MeshAttData& attribute = attributeOf(entity);
    if (!attribute.isSuppressed())
        pairs.push_back(attribute.resolveMaster(!use.sense()));
}

/// A user outside the region, such as a face of a neighbouring body, has no attribute and does not count.
bool hasAttribute(const QelEntity& user) {
    return findAttribute(user.id()) != nullptr;
}

void appendResolvedUsers(const MeshAttData& attribute, OrientedAttList& pairs) {
    for (const QelUse& use : attribute.entity().upUses())
        if (hasAttribute(use.user()))
            appendResolved(use.user(), use, pairs);
}

} // namespace

template <class Mesh>
Status MeshAttData::setMesh(Mesh mesh, const char* messageWhenSet) {
    // A mesh of another kind blocks the setter too, not just one of the same kind.
    if (hasMesh())
        return fail(" mesh attributes ", 0, messageWhenSet);
    mesh_.emplace<Mesh>(std::move(mesh));
    return Status::Ok;
}

Status MeshAttData::setMBE0(MBE0* node) {
    return setMesh(node, " MBE0 pointer already set for this attribute ");
}

Status MeshAttData::setMBE1List(PointerList<MBE1> edges) {
    return setMesh(std::move(edges), " MBE1 pointer list already set for this attribute ");
}

Status MeshAttData::setMBE2List(PointerList<MBE2> triangles) {
    return setMesh(std::move(triangles), " MBE2 pointer list already set for this attribute ");
}

Status MeshAttData::setMBE3List(PointerList<MBE3> tetrahedra) {
    return setMesh(std::move(tetrahedra), " MBE3 pointer list already set for this attribute ");
}

void MeshAttData::replaceMBE0(MBE0* node) {
    // A null stored as MBE0* would still make hasMesh true, so the variant goes back to monostate.
    if (node)
        mesh_.emplace<MBE0*>(node);
    else
        mesh_.emplace<std::monostate>();
}

void MeshAttData::setSuppressed(bool on) {
    suppressed_ = on;
    // One level is enough, because addChild has already flattened deeper slaves into children_.
    for (MeshAttData* child : children_)
        child->suppressed_ = on;
}

// Overwrites whatever setDefeaturable said before, so a refusal by defeaturing has to be recorded
// after this call.
void MeshAttData::updateDefeaturable(const QelModelRoot& root) {
    TSIdList attached;
    root.getAttachedIds(id_, attached);
    defeaturable_ = attached.empty();
}

// If B already has child C, adding B to A gives A both, while C keeps B as its direct master.
void MeshAttData::addChild(MeshAttData& other) {
    children_.addUnique(&other);
    for (MeshAttData* child : other.children_)
        children_.addUnique(child);
}

void MeshAttData::clearRelations() {
    children_.clear();
    master_ = nullptr;
    reversed_ = false;
}

// Links the ends of the two chains, so the entity that becomes a slave had no master to lose. If
// this entity and `other` both run against their masters and `reversed` is false, the directions
// cancel and the new link is not reversed.
void MeshAttData::merge(MeshAttData& other, bool reversed) {
    const OrientedAtt master = resolveMaster();
    const OrientedAtt slave = other.resolveMaster(reversed);
    // Linking an entity to itself would make the loop in resolveMaster endless.
    if (master.attribute == slave.attribute)
        return;
    slave.attribute->setMaster(master.attribute);
    slave.attribute->setReversed(slave.reversed != master.reversed);
    master.attribute->addChild(*slave.attribute);
}

OrientedAttList MeshAttData::getBoundingEntities() const {
    OrientedAttList pairs;
    for (const QelUse& use : entity().downUses())
        pairs.push_back({&attributeOf(use.usedEntity()), !use.sense()});
    makeUniqueById(pairs);
    return pairs;
}

OrientedAttList MeshAttData::getResolvedBoundingEntities() const {
    OrientedAttList pairs;
    for (const QelUse& use : entity().downUses())
        appendResolved(use.usedEntity(), use, pairs);
    return pairs;
}

OrientedAttList MeshAttData::getUsingEntities() const {
    OrientedAttList pairs;
    for (const QelUse& use : entity().upUses())
        if (hasAttribute(use.user()))
            pairs.push_back({&attributeOf(use.user()), !use.sense()});
    makeUniqueById(pairs);
    return pairs;
}

OrientedAttList MeshAttData::getResolvedUsingEntities() {
    const MeshAttData& master = resolved();
    OrientedAttList pairs;
    appendResolvedUsers(master, pairs);
    // The host's uses stay with the original entities, so those of the slaves are gathered
    // separately. Starting from the master gives a slave the same answer as its master.
    for (const MeshAttData* child : master.children_)
        appendResolvedUsers(*child, pairs);
    // Two merged edges can bound the same face, or faces with a common master, which would
    // otherwise appear twice.
    makeUniqueById(pairs);
    return pairs;
}

} // namespace tessara::mesher
