/*
 * Carries out the swaps on the mesh. Each public function checks by counts that its swap applies,
 * has the new tetrahedra laid out by a fill function, and passes old and new to `reconnect`, which
 * exchanges them and can send the surrounding triangles back to a queue.
 */
#include "mesher/volume/improve/reconnections.h"

namespace tessara::mesher {

namespace {

Status reconnect(EntitySpan<MBE3> old, std::span<const TetCorners> fresh, Topoid volume, Requeue requeue,
                 const LinkSets& links) {
    // Taken before the exchange, since `old` cannot be asked for its hull once its tetrahedra are
    // replaced.
    const NearList<MBE2> around = requeue == Requeue::Around ? hullOf(old) : NearList<MBE2>{};
    TS_TRY(replaceTets(old, fresh, volume, links));
    for (MBE2* face : around)
        TS_TRY(face->notify(MBEEvent::Requeue));
    return Status::Ok;
}

} // namespace

Status swapFace23(MBE2& face, Topoid volume, Requeue requeue, const LinkSets& links) {
    if (isSwappable(face))
        TS_TRY(reconnect(face.getMBE3s(), fillThroughFace(face), volume, requeue, links));
    return Status::Ok;
}

Status removeEdge32(MBE1& edge, Topoid volume, Requeue requeue, const LinkSets& links) {
    TetRing ring;
    if (isSwappable(edge, 3))
        TS_TRY(edge.getTetRing(ring));
    // An edge that is not swappable leaves the ring empty, so it ends here with success.
    if (ring.tets.size() == 3)
        TS_TRY(reconnect(ring.tets, fillAcrossRing(edge, ring), volume, requeue, links));
    return Status::Ok;
}

Status swapEdge44(MBE1& edge, Topoid volume, Requeue requeue, const MBE0& diagonalNode, const LinkSets& links) {
    TetRing ring;
    if (isSwappable(edge, 4))
        TS_TRY(edge.getTetRing(ring));
    if (ring.tets.size() == 4)
        TS_TRY(reconnect(ring.tets, fillAroundDiagonal(edge, ring, diagonalThrough(ring, diagonalNode)), volume,
                         requeue, links));
    return Status::Ok;
}

} // namespace tessara::mesher
