/*
 * Builds solids from primitives, cuts, imprints and swept curves, and checks the models made from
 * them against values worked out by hand. A census boils a model down to a line of text for the
 * topology tests, while the soundness check joins the shared audit to a test of orientation
 * against the kernel's own classifier. Many solids are also tried askew, with the query points
 * carried along by the same motion, so that results do not hang on alignment with the axes.
 * Further tests cover measures, lookups by position, faces that touch, and the links between ids
 * and entities.
 */
#include "host/model/kernel/coordinates.h"
#include "host/model/model_error.h"
#include "tests/host/model/model_audit.h"
#include "tests/support/solids/solids.h"

#include <BOPAlgo_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevolution.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gtest/gtest.h>
#include <numbers>

namespace tessara::testing {
namespace {

using host::SolidModel;
using host::toPoint;
using std::numbers::pi;

/// How many faces and edges there are of each kind, and how many vertices: "1 cone 1 plane | 1 circle | 2".
std::string census(const SolidModel& model) {
    std::string text;
    for (const int dimension : {kFaceDimension, kEdgeDimension}) {
        // The map sorts the kinds by name, so the text does not depend on how the entities are
        // numbered.
        std::map<std::string_view, int> kinds;
        for (std::uint32_t number = 1; number <= model.count(dimension); ++number)
            ++kinds[model.describe(makeTopoid(dimension, number)).kind];
        for (const auto& [kind, count] : kinds)
            text += std::to_string(count) + " " + std::string(kind) + " ";
        text += "| ";
    }
    return text + std::to_string(model.count(kVertexDimension));
}

/// Just beyond each face there is no material, and just to the left of each of its edges lies the face itself.
void expectOutwardSenses(const Solid& solid, const SolidModel& model) {
    // The probes stand off by a thousandth of the model's size, and the classifier's tolerance is
    // a thousandth of that again, so a probe beside a face does not count as lying on it.
    const double step = 1e-3 * model.size();
    BRepClass3d_SolidClassifier classifier(solid.shape());
    for (const QelUse& faceUse : model.getRegion()->downUses()) {
        const QelEntity& face = faceUse.usedEntity();
        const auto outward = [&](const Xyz& point) {
            const Uv uv = face.surfaceGeom()->project(point, {kNoStart, kNoStart}).uv;
            // Both the face's sense and the sense in which the region uses it can flip the
            // surface's normal. Two flips cancel, so only a difference between them changes the
            // sign.
            const double sign = face.sameSense() == faceUse.sense() ? 1 : -1;
            return sign * gp_Vec(toPoint(face.surfaceGeom()->normal(uv.u, uv.v)).XYZ());
        };
        const Xyz inside = model.describe(face.id()).point;
        classifier.Perform(toPoint(inside).Translated(step * outward(inside)), 1e-3 * step);
        EXPECT_EQ(classifier.State(), TopAbs_OUT) << "face " << topoidNumber(face.id());
        for (const QelUse& use : face.downUses()) {
            if (use.usedEntity().dimension() != kEdgeDimension)
                continue;
            const QelCurveGeom& curve = *use.usedEntity().curveGeom();
            // A short chord in the direction in which the face passes the edge: against the curve,
            // the parameter goes from 0.4 down to 0.399.
            const gp_Vec along(toPoint(curve.point(0.4)), toPoint(curve.point(use.sense() ? 0.401 : 0.399)));
            // Seen from outside, the left side is outward cross along: with outward z and along x
            // it is y.
            const gp_Vec left = (outward(curve.point(0.4)) ^ along).Normalized();
            const gp_Pnt beside = toPoint(curve.point(0.4)).Translated(step * left);
            EXPECT_EQ(model.nearest(kFaceDimension, host::toXyz(beside)), face.id());
        }
    }
}

void expectSound(const Solid& solid) {
    const auto model = solid.model();
    auditModel(*model, 1e-5);
    expectOutwardSenses(solid, *model);
}

// The meridian is turned fully about the z axis, and its open ends are closed with discs: a line
// at x = 2 gives a cylinder's side and two planes.
Solid revolved(const Handle(Geom_Curve) & meridian) {
    return Solid(BRepPrimAPI_MakeRevolution(meridian).Shape());
}

// A Bezier curve with two poles is straight in shape but not a line by type, so the model has to
// recognise what is swept from it by its geometry.
Handle(Geom_Curve) splineLine(const gp_Pnt& from, const gp_Pnt& to) {
    TColgp_Array1OfPnt ends(1, 2);
    ends(1) = from;
    ends(2) = to;
    return new Geom_BezierCurve(ends);
}

/// An arc in the plane y = 0 about (x, 0, 0), with its angles counted from the direction x towards z.
Handle(Geom_Curve) splineArc(double x, double radius, double from, double to) {
    // The second direction of the circle's frame is its normal cross x, and -y cross x is +z. With
    // +y as the normal, the angles would grow towards -z instead.
    const Handle(Geom_Curve) circle = new Geom_Circle(gp_Ax2({x, 0, 0}, -gp::DY(), gp::DX()), radius);
    return GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(circle, from, to));
}

Solid extrudedSplineHalfDisc() {
    // The arc runs from (3, 0, 0) over (0, 0, 3) to (-3, 0, 0), where the line starts and leads
    // back to close the outline. Extruded by 5, the round side has the area 3 pi * 5 that a later
    // test expects.
    BRepBuilderAPI_MakeWire outline(BRepBuilderAPI_MakeEdge(splineArc(0, 3, 0, pi)).Edge(),
                                    BRepBuilderAPI_MakeEdge(splineLine({-3, 0, 0}, {3, 0, 0})).Edge());
    return Solid(BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 5, 0)).Shape());
}

TEST(SolidModel, EveryKindOfSolidIsSoundWhereverItLies) {
    for (const auto& [name, solid] : solidsOfEveryKind()) {
        SCOPED_TRACE(name);
        expectSound(solid);
        expectSound(solid.mirrored().askew().moved({3e4, -1e4, 2e4}));
    }
}

// The table shows which seams go and which stay. A cylinder, a cone or a small spherical cap is
// one face without a seam, even when the solid was built in halves, while a whole sphere, a torus
// and a cap larger than a hemisphere come as two faces. NURBS and other surfaces keep the seam
// line of the kernel.
TEST(SolidModel, HandsOverTheTopologyThatTheMesherNeeds) {
    const Solid rod = cylinder(3, 10);
    // In the unequal pieces, the box has its corner on the rod's axis and cuts each end into a
    // quarter and the rest: 2 arcs, 2 radii and 3 vertices an end, so 4 arcs, 4 lines and 6
    // vertices in all. The side is whole again, as 1 cylinder.
    const struct {
        const char* name;
        Solid solid;
        // Circles count one vertex each. The large cavity has the 8 corners of the block, one
        // vertex on the opening at z = 4 and one on the circle that divides the sphere, which
        // makes 10.
        const char* census;
    } cases[] = {
        {"no seam", rod, "1 cylinder 2 plane | 2 circle | 2"},
        {"an apex", cone(4, 0, 8), "1 cone 1 plane | 1 circle | 2"},
        {"sphere", sphere(5), "2 sphere | 1 circle | 1"},
        {"torus", torus(4, 1), "2 torus | 2 circle | 2"},
        {"large cap", sphere(5).cut(box(2, 10, 10).moved({4, -5, -5})), "1 plane 2 sphere | 2 circle | 2"},
        {"large cavity", box(12, 12, 10).moved({-6, -6, -6}).cut(sphere(5)),
         "6 plane 2 sphere | 2 circle 12 line | 10"},
        {"small cap", sphere(5).common(box(10, 10, 2).moved({-5, -5, 4})), "1 plane 1 sphere | 1 circle | 1"},
        {"hole in halves", holedBlock(10, 8, 4, 2).inHalves(), "1 cylinder 6 plane | 2 circle 12 line | 10"},
        {"rod in unequal pieces", rod.imprinted(box(9, 9, 12).moved({0, 0, -1}).turned({0, 0, 1}, 45)),
         "1 cylinder 4 plane | 4 arc 4 line | 6"},
        {"two bands in halves", rod.fused(rod.moved({0, 0, 10})).inHalves(), "2 cylinder 2 plane | 3 circle | 3"},
        {"patch across a joint", rod.inHalves().imprinted(box(2, 2, 2).moved({-4, -1, 4})),
         "3 cylinder 2 plane | 4 arc 2 circle 3 line | 8"},
        {"cone in halves", cone(4, 2, 6).inHalves(), "2 cone 2 plane | 4 arc 2 line | 4"},
        {"ellipse cut by a seam", rod.cut(box(20, 20, 20).moved({-10, -10, 0}).turned({1, 1, 0}, 20).moved({0, 0, 7})),
         "1 cylinder 2 plane | 1 circle 1 curve | 2"},
        {"NURBS keep their seams", rod.asNurbs(), "3 nurbs | 2 circle 1 line | 2"},
        {"so do other surfaces", ellipticCylinder(5, 3, 6), "2 plane 1 surface | 2 curve 1 line | 2"},
        {"revolved line", revolved(splineLine({2, 0, 0}, {2, 0, 5})), "1 cylinder 2 plane | 2 circle | 2"},
        {"revolved slope", revolved(splineLine({4, 0, 0}, {0, 0, 5})), "1 cone 1 plane | 1 circle | 2"},
        {"revolved half circle", revolved(splineArc(0, 3, -pi / 2, pi / 2)), "2 sphere | 1 circle | 1"},
        {"revolved arc", revolved(splineArc(5, 2, -1, 1)), "2 plane 1 torus | 2 circle | 2"},
        {"torus through its axis", revolved(splineArc(1, 3, -1, 1)), "2 plane 1 surface | 1 arc 2 circle | 2"},
        {"extruded splines", extrudedSplineHalfDisc(), "1 cylinder 3 plane | 2 arc 4 line | 4"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(census(*row.solid.askew().model()), row.census);
        expectSound(row.solid.askew());
    }
}

TEST(SolidModel, DropsASpeckOfAnEdgeButNoThinFeature) {
    // Four edges of this plate are only 1e-5 long, yet all must stay, since dropping them would
    // collapse the side faces.
    EXPECT_EQ(census(*box(10, 10, 1e-5).model()), "6 plane | 12 line | 8");

    const Solid block = box(10, 8, 4);
    BOPAlgo_Splitter splitter;
    splitter.AddArgument(block.shape());
    // The two vertices split the edge along x into lengths of 1e-5, almost 5 and 5. That would
    // make 14 edges and 10 vertices; without the speck there are 13 and 9.
    for (const double x : {1e-5, 5.0})
        splitter.AddTool(BRepBuilderAPI_MakeVertex({x, 0, 0}).Vertex());
    splitter.Perform();
    const auto model = Solid(splitter.Shape()).model();
    EXPECT_EQ(census(*model), "6 plane | 13 line | 9");
    // The gap is a share of the model's size and leaves room for an end that has shifted by the
    // length of the speck.
    auditModel(*model, 1e-5);
}

TEST(SolidModel, RefusesASolidThatIsInsideOut) {
    // Reversing the box puts its material outside. The constructor has to throw and not quietly
    // turn the solid round.
    EXPECT_THROW(SolidModel(box(1, 2, 3).shape().Reversed()), host::ModelError);
}

TEST(SolidModel, AHoleListsItsTwoEndCirclesFirst) {
    // Turning by -90 degrees about x lays the cylinder along y. It then runs from y = -1 to 9 at x
    // = 5 and z = 2, through the whole depth of 8 and across the hole of radius 2 about (5, 4).
    const Solid crossHole = cylinder(0.5, 10).turned({1, 0, 0}, -90).moved({5, -1, 2});
    const auto model = holedBlock(10, 8, 4, 2).inHalves().cut(crossHole).model();
    // The point (7, 4, 2) lies on the large hole, 2 from its axis. Its face also carries the
    // openings of the cross hole, so the end circles are not its only edges and their place at the
    // front matters.
    const QelEntity& hole = *model->getEntity(model->nearest(kFaceDimension, {7, 4, 2}));
    EXPECT_EQ(hole.closure(), Closure::FullCylinder);
    EXPECT_TRUE(hole.firstDownUse()->usedEntity().isFullCircle());
    EXPECT_TRUE(hole.firstDownUse()->nextDown()->usedEntity().isFullCircle());
    // This point is on the cross hole, between the wall y = 0 and the large hole. The end at the
    // large hole is no plane circle, so the face is not a full cylinder.
    EXPECT_NE(model->getEntity(model->nearest(kFaceDimension, {5.5, 1, 2}))->closure(), Closure::FullCylinder);
}

TEST(SolidModel, ProjectsOffSurfacePointsToTheNearestFromAnyGuess) {
    const auto model = sphere(5).asNurbs().model();
    const QelEntity& face = *model->getEntity(makeTopoid(kFaceDimension, 1));
    EXPECT_EQ(face.dataAs<QelNurbsSurfData>()->surfaceFlags().sideCodeV, 0) << "both poles";
    // Beside the seam, on it, by a pole and over one.
    for (const gp_Dir& way : {gp_Dir(1, 1e-3, 0.2), gp_Dir(1, -1e-3, 0.2), gp_Dir(1, 0, 0), gp_Dir(-1e-3, 1e-3, 1),
                              gp_Dir(0, 0, -1), gp_Dir(-1, 2, -3)})
        for (const double radius : {1.0, 4.9, 30.0})
            for (const Uv guess : {Uv{kNoStart, kNoStart}, Uv{0, 0}, Uv{0.5, 0.5}, Uv{1, 1}}) {
                // The nearest point of a sphere about the origin lies in the same direction at
                // radius 5, whether the start is at 1, 4.9 or 30. The guess may speed up the
                // search but must not change the answer.
                const auto [uv, point] = face.surfaceGeom()->project(host::toXyz(gp_Pnt(radius * way.XYZ())), guess);
                EXPECT_LT(toPoint(point).Distance(5 * way.XYZ()), 1e-6);
                // Only the line of the normal is checked, since the surface's own normal may point
                // inwards.
                EXPECT_NEAR(std::abs(toPoint(face.surfaceGeom()->normal(uv.u, uv.v)).XYZ() * way.XYZ()), 1, 1e-9);
            }
}

TEST(SolidModel, MeasuresAndFindsItsEntities) {
    const auto model = holedBlock(10, 8, 4, 2).askew().model();
    // Points are given in the coordinates of the untilted block and carried along by the motion
    // that tilts it.
    const auto near = [&](int dimension, const Xyz& point) {
        return model->describe(model->nearest(dimension, askewPoint(point)));
    };
    // The block's base is 10 * 8, less a hole of radius 2, and its height is 4.
    EXPECT_NEAR(model->volume(), (80 - 4 * pi) * 4, 1e-8);
    EXPECT_NEAR(near(kFaceDimension, {1, 1, 5}).size, 80 - 4 * pi, 1e-8);
    // The point is 0.1 below the top's plane but inside the hole, half a unit off its axis. The
    // hole's side is 1.5 away and the top's rim about 1.503, so the side wins, with its area of 2
    // pi * 2 * 4.
    EXPECT_NEAR(near(kFaceDimension, {5.5, 4, 3.9}).size, 16 * pi, 1e-8) << "the top's plane is nearer, the top is not";
    EXPECT_NEAR(near(kFaceDimension, {12, 4, 3}).size, 8 * 4, 1e-8);
    // Above the hole and 1 off its axis, the nearest edge is the upper rim, of length 2 pi * 2.
    EXPECT_NEAR(near(kEdgeDimension, {5, 5, 5}).size, 4 * pi, 1e-10);
    EXPECT_LT(toPoint(near(kVertexDimension, {11, 9, 5}).point).Distance(toPoint(askewPoint({10, 8, 4}))), 1e-12);
}

/// The side of `barrel(3, 4, 10)`: its meridian is r = 3 + 4t(1 - t), z = 10t, and its area 2 pi times the integral
/// of r ds, here by Simpson's rule.
double barrelSideArea() {
    // Simpson's rule needs an even number of steps.
    constexpr int kSteps = 4000;
    const auto integrand = [](double t) {
        const double radius = 3 + 4 * t * (1 - t);
        // The length element comes from the derivatives of the meridian, dr/dt = 4 - 8t and dz/dt
        // = 10.
        return 2 * pi * radius * std::hypot(4 - 8 * t, 10.0);
    };
    double sum = integrand(0) + integrand(1);
    for (int i = 1; i < kSteps; ++i)
        sum += (i % 2 == 1 ? 4 : 2) * integrand(static_cast<double>(i) / kSteps);
    return sum / (3.0 * kSteps);
}

TEST(SolidModel, MeasuresSweptFacesQuicklyToNineDigits) {
    // Ramanujan's second approximation to the perimeter of an ellipse is good to about 1e-12 at this eccentricity.
    const double h = 4.0 / 64.0;
    // The semi-axes are 5 and 3, so h = ((5 - 3) / (5 + 3))^2 = 4/64 and the factor 8 is their
    // sum. The perimeter comes to about 25.53.
    const double ellipsePerimeter = pi * 8 * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    const struct {
        const char* name;
        Solid solid;
        Xyz onFace; ///< before `askew`
        double area;
    } cases[] = {
        {"extruded ellipse", ellipticCylinder(5, 3, 6), {5, 0, 3}, ellipsePerimeter * 6},
        {"revolved parabola", barrel(3, 4, 10), {5, 0, 5}, barrelSideArea()},
        {"extruded spline arc", extrudedSplineHalfDisc(), {0, 2.5, 3}, 3 * pi * 5},
    };
    for (const auto& [name, solid, onFace, area] : cases)
        for (const bool askew : {false, true}) {
            const auto model = solid.askew(askew).model();
            // A point need only be closest to the face that is meant: the barrel is 4 wide in the
            // middle, and (5, 0, 5) lies 1 outside it.
            const Topoid face = model->nearest(kFaceDimension, askew ? askewPoint(onFace) : onFace);
            // The tolerance is relative: an area of 15 pi, about 47.1, may be off by about 5e-8.
            EXPECT_NEAR(model->area(face, /*quickly=*/true), area, 1e-9 * area) << name << (askew ? ", askew" : "");
        }
}

TEST(SolidModel, FindsAFaceThatTouchesAnotherWhereTheSolidHasNoThickness) {
    // A hole along z whose side touches the wall y = 0 along a line, which the kernel splits there; a round boss on a
    // plate that it overhangs, whose side meets the plate's top and bottom at two points each and is apart from them
    // in between; a hole that clears the wall. Each face of a case touches those listed, and no other.
    const Solid boss = cylinder(1.3685, 1.06).turned({1, 0, 0}, -90).moved({8.23, 4, 1.935 / 2});
    const struct {
        const char* name;
        Solid solid;
        std::vector<std::pair<Xyz, std::vector<Xyz>>> touching; ///< a point on a face, and on each face it touches
    } cases[] = {
        {"hole touching a wall",
         box(10, 10, 4).cut(cylinder(2, 4).moved({4, 2, 0})),
         {{{6, 2, 2}, {{8, 0, 2}, {1, 0, 2}}}, {{8, 0, 2}, {{6, 2, 2}}}, {{1, 0, 2}, {{6, 2, 2}}}}},
        {"boss wider than its plate", box(20, 4, 1.935).fused(boss), {}},
        {"hole clear of a wall", box(10, 10, 4).cut(cylinder(2, 4).moved({4, 2.5, 0})), {}},
    };
    for (const auto& [name, solid, touching] : cases)
        for (const bool askew : {false, true}) {
            const auto model = solid.askew(askew).model();
            const auto faceAt = [&](const Xyz& point) {
                return model->nearest(kFaceDimension, askew ? askewPoint(point) : point);
            };
            // Faces without an entry are expected to touch nothing, so the table lists only those
            // that do. In the first case the hole touches the wall at x = 4; the points at x = 8
            // and x = 1 pick the two parts of the wall, which are not listed as touching each
            // other.
            std::map<Topoid, std::vector<Topoid>> expected;
            for (const auto& [onFace, others] : touching) {
                std::vector<Topoid>& faces = expected[faceAt(onFace)];
                std::ranges::transform(others, std::back_inserter(faces), faceAt);
                // The lists are compared element by element, so the expected faces are put in
                // ascending order of id.
                std::ranges::sort(faces);
            }
            for (std::uint32_t number = 1; number <= model->count(kFaceDimension); ++number) {
                const Topoid face = makeTopoid(kFaceDimension, number);
                const auto found = expected.find(face);
                EXPECT_EQ(model->facesTouching(face), found == expected.end() ? std::vector<Topoid>{} : found->second)
                    << name << (askew ? ", askew" : "") << ", face " << number;
            }
        }
}

TEST(ModelLayer, KeepsLinksBothWays) {
    const auto model = box(1, 1, 1).model();
    host::ModelLayer layer(model);
    const Topoid face = makeTopoid(kFaceDimension, 2), vertex = makeTopoid(kVertexDimension, 1);
    // The face is linked to 7 twice, but must be listed once.
    for (const Topoid entity : {face, vertex, face})
        layer.linkId(entity, 7);
    layer.linkId(vertex, 9);

    // The stale 99 shows that the call replaces what the list held and does not append to it.
    TSIdList ids{99};
    layer.getLinkedIds(7, ids);
    EXPECT_EQ(ids, (TSIdList{face, vertex}));
    // The link made through the layer is also seen from its root, where the vertex has both ids.
    layer.getRoot(true)->getAttachedIds(vertex, ids);
    EXPECT_EQ(ids, (TSIdList{7, 9}));
    // Removing 7 through the model has to clear both directions, from the face to the id and from
    // the id to its entities.
    model->unlink(7);
    model->getAttachedIds(face, ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(model->linkedEntities(7).empty());
}

} // namespace
} // namespace tessara::testing
