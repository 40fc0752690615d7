/*
 * Lays a probe line through the mesh as segments whose ends are expressed by mesh nodes.
 * setProbeLine moves the nodes into a frame where the line is x = y = 0, so meeting an element
 * becomes a flat problem and the third coordinate gives the order along the line. Each element
 * near the line goes to layInFace, for a line lying in one of its flat triangles, and failing that
 * to layAcross, which pairs the points where the line pierces the faces. The segments depend on
 * the coordinates of that moment, so refresh repeats the whole run.
 */
#include "postgfx/probe_line.h"

#include "postgfx/cut_display.h"
#include "postgfx/post_model.h"

#include <algorithm>
#include <cmath>

namespace tessara::postgfx {
namespace {

/// A projected corner: x and y in the line's frame, where the line is x = y = 0.
struct Corner {
    std::int32_t node;
    double x;
    double y;
};

double cross2(const Corner& a, const Corner& b) {
    return a.x * b.y - a.y * b.x;
}
double dot2(const Corner& a, const Corner& b) {
    return a.x * b.x + a.y * b.y;
}

// The frame array holds three doubles per node; the third, the height along the line, is left to
// heightAlong.
Corner cornerOf(std::int32_t node, const std::vector<double>& frame) {
    const auto i = 3 * static_cast<std::size_t>(node);
    return {node, frame[i], frame[i + 1]};
}

/// True when the line passes through the projected triangle. A triangle seen edge-on holds the line only where its
/// other two sides do not turn opposite ways.
bool holdsOrigin(const std::array<Corner, 3>& p) {
    // Each product tells on which side of one edge the origin lies. Equal signs put it inside for
    // either winding, and a zero beside them means the line runs through an edge or corner, which
    // counts as a hit.
    const double c1 = cross2(p[0], p[1]);
    const double c2 = cross2(p[1], p[2]);
    const double c3 = cross2(p[2], p[0]);
    if (c1 > 0)
        return c2 >= 0 && c3 >= 0;
    if (c1 < 0)
        return c2 <= 0 && c3 <= 0;
    return !((c2 > 0 && c3 < 0) || (c2 < 0 && c3 > 0));
}

double heightAlong(const Vertex& v, const std::vector<double>& frame) {
    return v.position(frame.data())[2];
}

/// Sorts the points along the line and drops those that repeat the one before.
void sortAlongLine(std::vector<Vertex>& points, const std::vector<double>& frame, double tolerance) {
    std::ranges::stable_sort(points, {}, [&](const Vertex& v) { return heightAlong(v, frame); });
    std::vector<Vertex> distinct;
    // The gap is measured from the last point kept. With tolerance 1, heights 0, 0.6 and 1.2 keep
    // 0 and 1.2.
    for (Vertex& v : points)
        if (distinct.empty() || heightAlong(v, frame) - heightAlong(distinct.back(), frame) > tolerance)
            distinct.push_back(std::move(v));
    points = std::move(distinct);
}

/// A length below which two points of the element along the line are one.
double toleranceOf(std::span<const std::int32_t> nodes, const std::vector<double>& frame) {
    double lo = 1e300;
    double hi = -1e300;
    for (const std::int32_t node : nodes)
        for (std::size_t k = 0; k < 3; ++k) {
            const double c = frame[3 * static_cast<std::size_t>(node) + k];
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
    // The extent is taken over all three coordinates together: nodes between -20 and 30 give 5e-9.
    // An element without nodes would give a negative extent, which becomes 0.
    return 1e-10 * std::max(hi - lo, 0.0);
}

} // namespace

// The last non-zero component of d decides, and r is 0 there, so r cannot be parallel to d: (0, 0,
// 2) gives (1, 1, 0) and (3, 1, 0) gives (1, 0, 1). A zero direction keeps (0, 1, 0).
Xyz ProbeLineDisplay::referenceFor(const Xyz& d) {
    Xyz r{0, 1, 0};
    if (d[0] != 0)
        r = {0, 1, 1};
    if (d[1] != 0)
        r = {1, 0, 1};
    if (d[2] != 0)
        r = {1, 1, 0};
    // Exact diagonals of two axes get a single axis instead, so (1, 1, 0) gives (0, 1, 0). The
    // signs must agree: (1, -1, 0) keeps (1, 0, 1).
    const bool diagonalOfYZ = d[0] == 0 && d[1] != 0 && d[2] == d[1];
    const bool diagonalOfXY = d[0] != 0 && d[1] == d[0] && d[2] == 0;
    const bool diagonalOfXZ = d[0] != 0 && d[1] == 0 && d[2] == d[0];
    if (diagonalOfYZ || diagonalOfXZ)
        r = {0, 0, 1};
    else if (diagonalOfXY)
        r = {0, 1, 0};
    return r;
}

void ProbeLineDisplay::setProbeLine(const Xyz& point, const Xyz& direction) {
    segments_.clear();
    point_ = point;
    direction_ = direction;
    reference_ = referenceFor(direction);
    // The line is remembered before the checks below, so a line set without coordinates can still
    // be laid by a later refresh.
    hasLine_ = true;
    const double* coordinates = model_.coordinates();
    PlaneFrame frame;
    if (!coordinates || !frame.build(point, direction, reference_))
        return;
    const std::vector<double> frameCoordinates = frame.frameCoordinates(coordinates, model_.nodeCount());
    // Shared by all elements of this run, so that a stretch laid for one element is recognised in
    // its neighbours.
    std::vector<Span> laidInFaces;
    for (std::int32_t e = 0; e < model_.elementCount(); ++e) {
        double xLo = 1e50, xHi = -1e50, yLo = 1e50, yHi = -1e50;
        for (const std::int32_t node : model_.elementNodes(e)) {
            const Corner c = cornerOf(node, frameCoordinates);
            xLo = std::min(xLo, c.x);
            xHi = std::max(xHi, c.x);
            yLo = std::min(yLo, c.y);
            yHi = std::max(yHi, c.y);
        }
        // The line can only meet an element whose projected box reaches the origin; this cheap
        // test spares the others the work on their faces.
        if (xHi < -kOnLine || xLo > kOnLine || yHi < -kOnLine || yLo > kOnLine)
            continue;
        if (!layInFace(e, frameCoordinates, laidInFaces))
            layAcross(e, frameCoordinates);
    }
    // Clipping waits until the whole line is laid. Without a cut display the segments stay whole.
    if (const CutDisplay* cuts = model_.cuts())
        cuts->clipByEveryCut(segments_);
}

bool ProbeLineDisplay::layInFace(std::int32_t element, const std::vector<double>& frame, std::vector<Span>& laid) {
    const double tolerance = toleranceOf(model_.elementNodes(element), frame);
    for (int f = 0; f < model_.facesPerElement(); ++f) {
        const auto nodes = model_.faceNodes(element, f);
        bool found = false;
        for (const auto& sub : kFaceSubTriangles) {
            std::array<Corner, 3> p{};
            for (std::size_t k = 0; k < 3; ++k)
                p[k] = cornerOf(nodes[static_cast<std::size_t>(sub[k])], frame);
            const auto small = [](double c) { return c >= -kOnLine && c <= kOnLine; };
            // Three products near zero mean that the corners line up with the origin, so the
            // triangle is seen edge-on with the line in its plane.
            if (!small(cross2(p[0], p[1])) || !small(cross2(p[1], p[2])) || !small(cross2(p[2], p[0])))
                continue;
            // A negative product puts the line between two corners. The triangle is passed over
            // when no product shows that and the last one is clearly positive.
            if (dot2(p[0], p[1]) > -kOnLine && dot2(p[1], p[2]) > -kOnLine && dot2(p[2], p[0]) >= kOnLine)
                continue;
            // Set before the stretch is laid, so an element whose stretch a neighbour already laid
            // still counts as done and does not go on to layAcross.
            found = true;
            std::vector<Vertex> points;
            for (std::size_t k = 0; k < 3; ++k) {
                const Corner& a = p[k];
                const Corner& b = p[(k + 1) % 3];
                // A corner within reach of the line counts as on it: the nodes along the line rarely project to
                // exactly zero.
                const auto sameSide = [](double u, double v) {
                    return (u > kOnLine && v > kOnLine) || (u < -kOnLine && v < -kOnLine);
                };
                if (sameSide(a.x, b.x) || sameSide(a.y, b.y))
                    continue;
                const double dx = b.x - a.x;
                const double dy = b.y - a.y;
                // A side this short in projection runs along the line and has no single crossing;
                // its ends are found through the other two sides.
                if (std::abs(dx) < kOnLine && std::abs(dy) < kOnLine)
                    continue;
                // The fraction runs from a to b: a.x = -1 and b.x = 3 give 1 / 4. When x hardly
                // changes, y is used, which the test above has shown to change enough.
                const double t = std::abs(dx) >= kOnLine ? -a.x / dx : -a.y / dy;
                points.push_back(Vertex::onEdge(a.node, b.node, t));
            }
            sortAlongLine(points, frame, tolerance);
            if (points.size() < 2)
                continue;
            // A line in a face, or along an edge, lies in the flat triangles of every element around it: the stretch
            // is laid once.
            const Span span{heightAlong(points.front(), frame), heightAlong(points.back(), frame)};
            if (std::ranges::any_of(laid, [&](const Span& other) { return span.sameAs(other, tolerance); }))
                continue;
            laid.push_back(span);
            segments_.push_front(Segment{{points.front(), points.back()}});
        }
        // All sub-triangles of the face are tried before this, but later faces of the element are
        // not.
        if (found)
            return true;
    }
    return false;
}

void ProbeLineDisplay::layAcross(std::int32_t element, const std::vector<double>& frame) {
    std::vector<Vertex> pierce;
    for (int f = 0; f < model_.facesPerElement(); ++f) {
        const auto nodes = model_.faceNodes(element, f);
        for (const auto& sub : kFaceSubTriangles) {
            std::array<Corner, 3> p{};
            for (std::size_t k = 0; k < 3; ++k)
                p[k] = cornerOf(nodes[static_cast<std::size_t>(sub[k])], frame);
            if (!holdsOrigin(p))
                continue;
            // Where the plane y = 0 crosses the triangle's sides, then where x = 0 lies between two such crossings.
            std::vector<std::pair<Vertex, double>> crossings;
            for (std::size_t k = 0; k < 3; ++k) {
                const Corner& a = p[k];
                const Corner& b = p[(k + 1) % 3];
                if ((a.y > 0 && b.y > 0) || (a.y < 0 && b.y < 0))
                    continue;
                // A side parallel to the plane gets here only when it lies in it. It adds just its
                // first corner, which avoids a division by zero.
                if (a.y == b.y) {
                    if (a.y == 0)
                        crossings.emplace_back(Vertex::atNode(a.node), a.x);
                    continue;
                }
                // With a at (2, -1) and b at (-2, 3), t is 1 / 4 and the crossing has x = 2 - 0.25
                // * 4 = 1.
                const double t = -a.y / (b.y - a.y);
                crossings.emplace_back(Vertex::onEdge(a.node, b.node, t), a.x + t * (b.x - a.x));
            }
            for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
                const auto& [va, xa] = crossings[k];
                const auto& [vb, xb] = crossings[k + 1];
                // Crossings at x = 1 and x = -3 put the line at -1 / -4 = 0.25 of the way between
                // them. Equal x values would divide by zero, so the first crossing is taken.
                pierce.push_back(Vertex::between(va, vb, xb == xa ? 0.0 : -xa / (xb - xa)));
            }
        }
    }
    // A line through an edge shared by two triangles pierces both, so repeats must go before the
    // points are paired.
    sortAlongLine(pierce, frame, toleranceOf(model_.elementNodes(element), frame));
    // Sorted points are taken in twos, as entry and exit, and the stretch between two pairs is
    // left out. Five points give two segments, and the last point is dropped.
    for (std::size_t k = 0; k + 1 < pierce.size(); k += 2)
        segments_.push_front(Segment{{pierce[k + 1], pierce[k]}});
}

void ProbeLineDisplay::refresh() {
    if (hasLine_) {
        // Copies are passed because setProbeLine takes references and writes to the very members
        // they would refer to.
        const Xyz point = point_;
        const Xyz direction = direction_;
        setProbeLine(point, direction);
    }
}

// The host reads the segments; there is nothing to draw.
void ProbeLineDisplay::drawDisplay(PostRenderer& /*renderer*/, std::int32_t /*mode*/, const double* /*offset*/) {}

} // namespace tessara::postgfx
