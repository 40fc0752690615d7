#include "host/model/kernel/boundary.h"

#include <gp_Lin.hxx>
#include <map>

namespace tessara::host {
namespace {

using Face = Boundary::Face;
using Ring = std::vector<std::size_t>;

/// A straight edge that leads from one piece of a cylinder to another.
struct Joint {
    std::size_t to = 0;
    gp_Pnt point;
};
using Joints = std::vector<std::vector<Joint>>;

bool areOneCylinder(const Face& a, const Face& b, double tolerance) {
    const gp_Lin axis(a.surface().frame.Axis());
    const auto isOnAxis = [&](double height) {
        const gp_Ax2& frame = b.surface().frame;
        return axis.Distance(frame.Location().Translated(height * gp_Vec(frame.Direction()))) <= tolerance;
    };
    return a.normalIsOutward == b.normalIsOutward && std::abs(a.surface().radius - b.surface().radius) <= tolerance &&
           isOnAxis(b.box.v.first) && isOnAxis(b.box.v.last);
}

Joints findJoints(const Boundary& boundary) {
    Joints joints(boundary.faces.size());
    std::map<std::size_t, std::size_t> firstUser;
    for (std::size_t index = 0; index < boundary.faces.size(); ++index) {
        const Face& face = boundary.faces[index];
        if (!face.is(AnalyticSurface::Kind::Cylinder) || face.isRing())
            continue;
        for (const Boundary::EdgeUse& use : face.uses) {
            const Boundary::Edge& edge = boundary.edges[use.edge];
            const std::size_t other = firstUser.try_emplace(use.edge, index).first->second;
            if (other != index && edge.isLine() && areOneCylinder(face, boundary.faces[other], boundary.tolerance())) {
                joints[index].push_back({other, edge.pointAt(0.5)});
                joints[other].push_back({index, edge.pointAt(0.5)});
            }
        }
    }
    return joints;
}

/// The angle about `axis` from the middle of a piece to a point on it.
double turnFromMiddle(const Face& piece, const gp_Pnt& point, const gp_Dir& axis) {
    const double middle = piece.box.u.middle();
    const double turn = unwrapAngle(piece.surface().parameters(point).X(), middle) - middle;
    return piece.surface().frame.Direction() * axis > 0 ? turn : -turn;
}

/// The fewest pieces through which a walk from `start` comes round the axis; none when no walk does.
/// A walk has come round when it reaches a piece at an angle one turn from where another walk found it.
Ring shortestRing(const Boundary& boundary, const Joints& joints, std::size_t start) {
    struct Visit {
        std::size_t from;
        double angle;
    };
    const gp_Dir& axis = boundary.faces[start].surface().frame.Direction();
    std::map<std::size_t, Visit> visits{{start, {start, 0}}};
    std::vector<std::size_t> queue{start};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const std::size_t piece = queue[next];
        for (const Joint& joint : joints[piece]) {
            const double angle = visits.at(piece).angle + turnFromMiddle(boundary.faces[piece], joint.point, axis) -
                                 turnFromMiddle(boundary.faces[joint.to], joint.point, axis);
            const auto [visit, isNew] = visits.try_emplace(joint.to, Visit{piece, angle});
            if (isNew) {
                queue.push_back(joint.to);
            } else if (std::abs(visit->second.angle - angle) > kHalfTurn) {
                Ring ring{start};
                for (std::size_t end : {piece, joint.to})
                    for (; std::ranges::find(ring, end) == ring.end(); end = visits.at(end).from)
                        ring.push_back(end);
                std::ranges::sort(ring);
                return ring;
            }
        }
    }
    return {};
}

void absorb(Face& ring, const Face& piece) {
    ring.box.u = {0, kFullTurn};
    for (const double side : {0.0, 1.0})
        ring.box.v.include(ring.surface().parameters(piece.surface().point(piece.box.at(0.5, side))).Y());
    ring.uses.insert(ring.uses.end(), piece.uses.begin(), piece.uses.end());
    ring.pieces.insert(ring.pieces.end(), piece.pieces.begin(), piece.pieces.end());
}

} // namespace

void joinCylinderRings(Boundary& boundary) {
    const Joints joints = findJoints(boundary);
    std::vector<Ring> rings;
    for (std::size_t face = 0; face < joints.size(); ++face)
        if (!joints[face].empty())
            if (Ring ring = shortestRing(boundary, joints, face); !ring.empty())
                rings.push_back(std::move(ring));

    // A patch drawn across a joint also lies on a ring, but on a longer one than the halves make by themselves.
    std::ranges::stable_sort(rings, {}, &Ring::size);
    std::vector<bool> isJoined(joints.size());
    for (const Ring& ring : rings) {
        if (std::ranges::any_of(ring, [&](std::size_t face) { return bool(isJoined[face]); }))
            continue;
        for (const std::size_t face : ring) {
            isJoined[face] = true;
            if (face != ring.front()) {
                absorb(boundary.faces[ring.front()], boundary.faces[face]);
                boundary.faces[face].pieces.clear();
            }
        }
    }
    std::erase_if(boundary.faces, [](const Face& face) { return face.pieces.empty(); });
}

} // namespace tessara::host
