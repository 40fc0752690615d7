/*
 * Audits a solid model by asking it questions whose answers can be checked against each other or
 * worked out a second way. The audit walks from the vertices up to the volume and checks the links
 * of each entity. Edges are then compared with their end vertices and their own descriptions,
 * faces with their surfaces, edges and areas. Most failures are recorded without stopping, so one
 * run can report several. Many distance bounds are shares of the model's size, which lets one
 * audit serve small and large solids.
 */
#include "tests/host/model/model_audit.h"

#include "host/model/kernel/coordinates.h"

#include <gp_Lin.hxx>
#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

using host::SolidModel;
using host::toPoint;

constexpr Uv kNoGuess{kNoStart, kNoStart};

gp_Vec toVector(const Xyz& xyz) {
    return toPoint(xyz).XYZ();
}

double distance(const Xyz& a, const Xyz& b) {
    return toPoint(a).Distance(toPoint(b));
}

// The links must agree in both directions. A use names the entity it was reached from, and turns
// up exactly once, compared by address, among the up uses of the entity below: 0 would mean a link
// one way only, 2 a chain that lists it twice.
void auditChains(const QelEntity& entity) {
    for (const QelUse& use : entity.downUses()) {
        EXPECT_EQ(&use.user(), &entity);
        int mirrors = 0;
        for (const QelUse& up : use.usedEntity().upUses())
            mirrors += &up == &use;
        EXPECT_EQ(mirrors, 1);
    }
    // The volume is the top of the model, so it alone has no user.
    EXPECT_EQ(entity.firstUpUse() == nullptr, entity.dimension() == kVolumeDimension);
}

// Expects a clamped knot vector over 0 to 1. With 4 points and degree 2 there are 7 knots, such as
// 0 0 0 0.5 1 1 1. Neighbours are either exactly equal or further apart than the tolerance, so
// that a repeated knot cannot be confused with two close ones.
void auditKnots(std::span<const double> knots, int count, int degree, double tolerance) {
    ASSERT_EQ(std::ssize(knots), count + degree + 1);
    EXPECT_EQ(std::ranges::count(knots, 0.0), degree + 1);
    EXPECT_EQ(std::ranges::count(knots, 1.0), degree + 1);
    EXPECT_GT(tolerance, 0);
    for (std::size_t i = 1; i < knots.size(); ++i)
        EXPECT_TRUE(knots[i] == knots[i - 1] || knots[i] > knots[i - 1] + tolerance);
}

void auditCurve(const QelCurveGeom& curve) {
    constexpr int kChords = 400;
    const auto polygon = [&](int chords) {
        double sum = 0;
        for (int i = 0; i < chords; ++i)
            sum += distance(curve.point(0.1 + 0.8 * i / chords), curve.point(0.1 + 0.8 * (i + 1) / chords));
        return sum;
    };
    // The error of a chord polygon falls with the square of the chord, so half the chords have
    // about four times the error e. Then (4(L - e) - (L - 4e)) / 3 = L, and the leading error
    // cancels.
    const double length = (4 * polygon(kChords) - polygon(kChords / 2)) / 3;
    EXPECT_NEAR(curve.length(0.1, 0.9), length, 1e-5 * length);
    // The projection must come back to 0.3 without a guess, from the curve's start and from a
    // guess well past the answer.
    for (const double guess : {kNoStart, 0.0, 0.9})
        EXPECT_NEAR(curve.project(curve.point(0.3), guess).t, 0.3, 1e-6);
}

void auditEdge(const QelEntity& edge, double gap) {
    const QelCurveGeom& curve = *edge.curveGeom();
    const QelUse& start = *edge.firstDownUse();
    // A closed edge has a single use of a vertex, which then serves as both its start and its end.
    const QelUse& end = start.nextDown() ? *start.nextDown() : start;
    EXPECT_EQ(edge.isClosed(), &start == &end);
    EXPECT_LE(distance(curve.point(curve.range().t0), start.usedEntity().pointGeom()->position()), gap);
    EXPECT_LE(distance(curve.point(curve.range().t1), end.usedEntity().pointGeom()->position()), gap);
    auditCurve(curve);

    // In a closed solid an edge is passed as often forwards as backwards, so two faces that meet
    // there add up to 1 - 1 = 0.
    int balance = 0;
    for (const QelUse& use : edge.upUses())
        balance += use.sense() ? 1 : -1;
    EXPECT_EQ(balance, 0);

    if (edge.geomType() == GeomType::Circle) {
        const QelCircleData& circle = *edge.dataAs<QelCircleData>();
        const gp_Pnt centre = toPoint(circle.centre());
        // A fifth of even a full circle is 72 degrees, less than half a turn, so the cross product
        // of the two radii points to the side about which the curve runs counter-clockwise. A
        // product of 1 with the normal confirms both axis and sense.
        const gp_Vec turn = gp_Vec(centre, toPoint(circle.startPoint())) ^ gp_Vec(centre, toPoint(curve.point(0.2)));
        EXPECT_NEAR(turn.Normalized() * toVector(circle.normal()), 1, 1e-6);
        EXPECT_NEAR(distance(circle.centre(), curve.point(0.2)), circle.radius(), gap);
    } else if (edge.geomType() == GeomType::NurbsCurve) {
        const QelNurbsCurveData& data = *edge.dataAs<QelNurbsCurveData>();
        const auto arrays = data.curveArrays();
        auditKnots(arrays.knots, int(arrays.points.size()), arrays.degree, data.knotTolerance());
    }
}

/// How far a point lies from the surface that a face's description gives.
double distanceFromDescribed(const QelEntity& face, const gp_Pnt& point) {
    // Gives the distance from the axis and the signed height along it. The height is a true length
    // only for an axis of unit length.
    const auto polar = [&](const Xyz& origin, const Xyz& axis) {
        return std::pair(gp_Lin(toPoint(origin), toVector(axis)).Distance(point),
                         gp_Vec(toPoint(origin), point) * toVector(axis));
    };
    switch (face.geomType()) {
    case GeomType::Plane:
        return polar(face.dataAs<QelPlaneData>()->origin(), face.dataAs<QelPlaneData>()->normal()).second;
    case GeomType::Cylinder: {
        const auto& data = *face.dataAs<QelCylinderData>();
        return polar(data.axisPoint(), data.axis()).first - data.radius();
    }
    case GeomType::Cone: {
        const auto& data = *face.dataAs<QelConeData>();
        const auto [radius, height] = polar(data.axisPoint(), data.axis());
        EXPECT_GT(data.slopeNumerator(), 0);
        EXPECT_LT(height, 0) << "the axis point lies at the wide end";
        // Zero where the radius changes with the height at the given slope. With radius 4 at the
        // axis point and a slope of 1 over 2, a point at height -2 and radius 3 gives (3 - 4) * 2
        // + 2 * 1 = 0.
        return (radius - data.radius()) * data.slopeDenominator() - height * data.slopeNumerator();
    }
    case GeomType::Sphere:
        return toPoint(face.dataAs<QelSphereData>()->centre()).Distance(point) - face.dataAs<QelSphereData>()->radius();
    case GeomType::Torus: {
        const auto& data = *face.dataAs<QelTorusData>();
        const auto [radius, height] = polar(data.centre(), data.axis());
        // The distance from the circle at the tube's middle, less the tube's radius. For radii 4
        // and 1, a point at radius 5 and height 0 gives 1 - 1 = 0.
        return std::hypot(radius - data.majorRadius(), height) - data.minorRadius();
    }
    // Other kinds have no formula here, so the comparison passes for them.
    default:
        return 0;
    }
}

void auditSurface(const QelEntity& face, double size) {
    const QelSurfaceGeom& surface = *face.surfaceGeom();
    const auto box = surface.parameterBox();
    const auto at = [&](double s, double t) {
        return Uv{std::lerp(box.uMin, box.uMax, s), std::lerp(box.vMin, box.vMax, t)};
    };
    // The samples include the borders of the parameter box, where a surface may have a seam or a
    // pole. Points are compared, not parameters, since there several parameters can give the same
    // point.
    for (const double s : {0.0, 0.02, 0.4, 0.99})
        for (const double t : {0.0, 0.01, 0.7, 1.0}) {
            const auto [u, v] = at(s, t);
            EXPECT_NEAR(toVector(surface.normal(u, v)).Magnitude(), 1, 1e-9);
            for (const Uv guess : {kNoGuess, Uv{0, 0}, at(1 - s, 1 - t)})
                EXPECT_LE(distance(surface.project(surface.point(u, v), guess).point, surface.point(u, v)), 1e-7 * size)
                    << "at " << s << ", " << t << " from " << guess.u << ", " << guess.v;
        }
    const auto [u, v] = at(0.3, 0.6);
    EXPECT_NEAR(distanceFromDescribed(face, toPoint(surface.point(u, v))), 0, 1e-9 * size);
    if (face.geomType() == GeomType::Plane) {
        EXPECT_EQ(surface.normal(u, v), face.dataAs<QelPlaneData>()->normal());
    } else if (face.geomType() == GeomType::NurbsSurface) {
        const QelNurbsSurfData& data = *face.dataAs<QelNurbsSurfData>();
        const auto net = data.surfaceArrays();
        auditKnots(net.knotsU, net.countU, net.degreeU, data.surfaceTolerance().u);
        auditKnots(net.knotsV, net.countV, net.degreeV, data.surfaceTolerance().v);
        // The points are stored with v running fastest: with 3 points along v, index 2 is the last
        // of the first row, which a clamped net places at (0, 1).
        EXPECT_LE(distance(net.points[std::size_t(net.countV - 1)], surface.point(0, 1)), 1e-9 * size);
    }
}

gp_Vec faceNormal(const QelEntity& face, const Xyz& point) {
    const Uv uv = face.surfaceGeom()->project(point, kNoGuess).uv;
    // The surface's normal ignores the face's sense, so it is flipped where the two differ.
    return toVector(face.surfaceGeom()->normal(uv.u, uv.v)) * (face.sameSense() ? 1 : -1);
}

/// Each edge lies on the face, and a plane's edges enclose its area counter-clockwise about the face's normal.
void auditFace(const SolidModel& model, const QelEntity& face, double gap) {
    constexpr int kChords = 64;
    const host::EntityDescription description = model.describe(face.id());
    const gp_Pnt inside = toPoint(description.point);
    gp_Vec enclosed;
    for (const QelUse& use : face.downUses()) {
        // A face may also use a vertex directly, which has no curve to check.
        if (use.usedEntity().dimension() != kEdgeDimension)
            continue;
        const QelCurveGeom& curve = *use.usedEntity().curveGeom();
        for (const double t : {0.0, 0.3, 0.8, 1.0})
            EXPECT_LE(distance(face.surfaceGeom()->project(curve.point(t), kNoGuess).point, curve.point(t)), gap);
        // Half the cross product of two neighbouring spokes from `inside` is the area vector of a
        // thin triangle. Around closed loops the sum does not depend on where the spokes start,
        // and the loop of a hole, running the other way, takes its area off. A full circle in 64
        // chords comes out about 0.16 percent small, well within the 5 percent allowed below.
        for (int i = 0; i < kChords; ++i)
            enclosed += (gp_Vec(inside, toPoint(curve.point(double(i) / kChords))) ^
                         gp_Vec(inside, toPoint(curve.point(double(i + 1) / kChords)))) *
                        (use.sense() ? 0.5 : -0.5);
    }
    if (face.geomType() == GeomType::Plane) {
        EXPECT_NEAR(enclosed * faceNormal(face, description.point), description.size, 0.05 * description.size);
    }
    EXPECT_EQ(model.nearest(kFaceDimension, description.point), face.id());
}

} // namespace

void auditModel(const SolidModel& model, double gap) {
    for (int dimension = kVertexDimension; dimension <= kVolumeDimension; ++dimension) {
        // Numbers run from 1 to the count, so the number on either side of that range must give
        // null and not a neighbour.
        EXPECT_EQ(model.getEntity(makeTopoid(dimension, 0)), nullptr);
        EXPECT_EQ(model.getEntity(makeTopoid(dimension, model.count(dimension) + 1)), nullptr);
        for (std::uint32_t number = 1; number <= model.count(dimension); ++number) {
            SCOPED_TRACE("entity " + std::to_string(number) + " of dimension " + std::to_string(dimension));
            const QelEntity& entity = *model.getEntity(makeTopoid(dimension, number));
            EXPECT_EQ(entity.id(), makeTopoid(dimension, number));
            auditChains(entity);
            if (dimension == kEdgeDimension)
                auditEdge(entity, gap * model.size());
            if (dimension == kFaceDimension) {
                auditSurface(entity, model.size());
                auditFace(model, entity, gap * model.size());
            }
        }
    }
}

} // namespace tessara::testing
