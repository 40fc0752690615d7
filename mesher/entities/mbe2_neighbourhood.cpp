// Finding triangles, and what lies around one.

#include "mesher/entities/gather.h"

namespace tessara::mesher {

namespace {

/// Compares pointers only, so no triangle is fetched from memory.
SmallVector<MBE2*, 4> facesOfAll(const MBE1& a, const MBE1& b, const MBE1& c) {
    const auto lists = [](const MBE1& edge, const MBE2* face) {
        return std::ranges::find(edge.getMBE2List(), face) != edge.getMBE2List().end();
    };
    SmallVector<MBE2*, 4> faces;
    // Keeps the order of the list of `a`; a triangle counts only when the other two edges list it
    // as well.
    for (MBE2* face : a.getMBE2List())
        if (lists(b, face) && lists(c, face))
            faces.push_back(face);
    return faces;
}

} // namespace

OrientedFace findMBE2ByMBE1s(const std::array<OrientedEdge, 3>& edges) {
    const auto faces = facesOfAll(*edges[0].edge, *edges[1].edge, *edges[2].edge);
    // The default result has `consistent` true next to a null face. `MBE3::attachFaces` relies on
    // that: the triangle it then makes in its own corner order counts as aligned.
    if (faces.size() != 1)
        return {};
    // The three senses of a triangle flip together, so one of them decides.
    const auto place = faces[0]->findMBE1(*edges[0].edge);
    return {faces[0], place && place->sense == edges[0].sense};
}

Status findMBE2ByMBE0s(const MBE0& a, const MBE0& b, const MBE0& c, MBE2*& face) {
    constexpr int kFirstDoubleEdgeError = 5;
    face = nullptr;
    const std::array corners{&a, &b, &c};
    std::array<OrientedEdge, 3> edges;
    for (int i = 0; i < 3; ++i) {
        // The pairs run a-b, b-c, c-a, head to tail. An empty result means that several edges join
        // the pair, which is an error numbered 5, 6 or 7 by pair; a null edge only means that
        // there is no such triangle.
        const auto found = findOrientedEdge(*corners[i], *corners[(i + 1) % 3]);
        if (!found)
            return fail("MBE2", kFirstDoubleEdgeError + i, " More than two edges connecting two points");
        if (!found->edge)
            return Status::Ok;
        edges[i] = *found;
    }

    const auto faces = facesOfAll(*edges[0].edge, *edges[1].edge, *edges[2].edge);
    // One triangle is taken whichever way it runs. None, or three and more, give null with `Ok`.
    if (faces.size() != 2) {
        face = faces.size() == 1 ? faces[0] : nullptr;
        return Status::Ok;
    }
    for (MBE2* candidate : faces) {
        // The corner after `a` tells two coinciding triangles apart: (c, a, b) has `b` there and
        // is chosen, (a, c, b) has `c`. The modulo covers `a` in the last place, as in (b, c, a).
        if (const auto i = candidate->findMBE0(a); i && candidate->getMBE0((*i + 1) % 3) == &b) {
            face = candidate;
            return Status::Ok;
        }
    }
    return fail("MBE2", 8, " Should have not got here ");
}

MBE2* MBE2::getNeighbourAfterMBE0(const MBE0& node) const {
    // When more than two triangles meet at the edge, the order of its list decides which one is
    // given.
    if (const MBE1* edge = getOppositeMBE1(node))
        for (MBE2* face : edge->getMBE2List())
            if (face != this)
                return face;
    return nullptr;
}

MBE2* MBE2::findNearMBE2WithMBE0(const MBE0& node) const {
    for (MBE2* face : collectMBE2sOfMBE1List(edges_))
        if (face->hasMBE0(node))
            return face;
    return nullptr;
}

MBE3* MBE2::getCommonMBE3(const MBE2& other) const {
    // Side 0 is tried first, so it wins when the two triangles share both tetrahedra.
    for (MBE3* tet : tets_)
        if (tet && other.hasMBE3(*tet))
            return tet;
    return nullptr;
}

NearList<MBE3> MBE2::gatherMBE3sOfPair(const MBE2& other) const {
    return collectParts<MBE3>(std::array{this, &other}, &MBE2::getMBE3s);
}

std::array<MBE0*, 2> MBE2::getApexMBE0s() const {
    const auto apexOf = [this](const MBE3* tet) { return tet ? tet->getOppositeMBE0(*this) : nullptr; };
    return {apexOf(tets_[0]), apexOf(tets_[1])};
}

} // namespace tessara::mesher
