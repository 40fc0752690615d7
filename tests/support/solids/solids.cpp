/*
 * Builds the solids that tests mesh and measure, with the Open CASCADE kernel. Each operation
 * leaves its source as it is and passes the kernel's result to the Solid constructor, which
 * insists on exactly one solid, so calls can be chained and a result in several pieces is caught
 * at once. Points and vectors can be put through the same askew motion as a solid, which tells a
 * test where its features have gone.
 */
#include "tests/support/solids/solids.h"

#include "host/model/kernel/coordinates.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeRevolution.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Precision.hxx>
#include <STEPControl_Writer.hxx>
#include <ShapeFix_Solid.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <gp_Elips.hxx>
#include <numbers>
#include <stdexcept>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace tessara::testing {
namespace {

using host::toPoint;

// Turns first and shifts afterwards, so the origin lands on (1.3, -2.1, 0.6). SetRotation must
// come first, since it overwrites the shift as well.
gp_Trsf askewMotion() {
    gp_Trsf motion;
    motion.SetRotation(gp_Ax1(gp::Origin(), gp_Dir(0.3, -0.5, 0.8)), 0.7);
    motion.SetTranslationPart(gp_Vec(1.3, -2.1, 0.6));
    return motion;
}

// The last argument copies the geometry; without it a rigid motion would be a mere location on
// geometry shared with the source.
Solid transformed(const Solid& solid, const gp_Trsf& motion) {
    return Solid(BRepBuilderAPI_Transform(solid.shape(), motion, true).Shape());
}

TopTools_ListOfShape listOf(const TopoDS_Shape& shape) {
    TopTools_ListOfShape list;
    list.Append(shape);
    return list;
}

// The outline must be closed and planar, since the face is made from the wire alone.
Solid drawnUp(const TopoDS_Wire& outline, double height) {
    return Solid(BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline).Face(), gp_Vec(0, 0, height)).Shape());
}

} // namespace

Solid::Solid(const TopoDS_Shape& shape) {
    TopExp_Explorer solids(shape, TopAbs_SOLID);
    if (solids.More())
        shape_ = std::make_shared<TopoDS_Shape>(solids.Current());
    // The comma steps past the first solid and then asks for another, so two throw just as none
    // does. When none was found, the test ends before Next(), which needs a current item.
    if (!shape_ || (solids.Next(), solids.More()))
        throw std::logic_error("a test's shape must be exactly one solid");
}

Solid Solid::askew(bool wanted) const {
    return wanted ? transformed(*this, askewMotion()) : *this;
}

Solid Solid::moved(const Xyz& offset) const {
    gp_Trsf motion;
    motion.SetTranslation(gp::Origin(), toPoint(offset));
    return transformed(*this, motion);
}

Solid Solid::turned(const Xyz& axis, double degrees) const {
    gp_Trsf motion;
    // 90 degrees become 1.5708 radians, anticlockwise when seen from the tip of the axis. The axis
    // is normalised, so its length does not matter, but it may not be zero.
    motion.SetRotation(gp_Ax1(gp::Origin(), toPoint(axis).XYZ()), degrees * std::numbers::pi / 180);
    return transformed(*this, motion);
}

Solid Solid::scaled(double factor) const {
    gp_Trsf motion;
    motion.SetScale(gp::Origin(), factor);
    return transformed(*this, motion);
}

Solid Solid::mirrored() const {
    gp_Trsf motion;
    // Reflects in the plane x = 0: (2, 1, 0) goes to (-2, 1, 0). An axis in place of this
    // coordinate system would give a half turn instead.
    motion.SetMirror(gp::YOZ());
    return transformed(*this, motion);
}

Solid Solid::asNurbs() const {
    return Solid(BRepBuilderAPI_NurbsConvert(shape(), true).Shape());
}

Solid Solid::inHalves() const {
    // The move by nothing yields a copy with its own geometry, so the divider cannot touch the
    // shape of this solid.
    ShapeUpgrade_ShapeDivideClosed divider(moved({0, 0, 0}).shape());
    divider.Perform();
    return Solid(divider.Result());
}

Solid Solid::filleted(double radius) const {
    BRepFilletAPI_MakeFillet fillet(shape());
    // The explorer meets an edge once for each face that uses it, 24 times for the 12 edges of a
    // box. An edge that already belongs to a contour is not added again.
    for (TopExp_Explorer edge(shape(), TopAbs_EDGE); edge.More(); edge.Next())
        fillet.Add(radius, TopoDS::Edge(edge.Current()));
    return Solid(fillet.Shape());
}

Solid Solid::cut(const Solid& tool) const {
    // Throws when the tool leaves nothing or parts the solid in two, as the constructor takes one
    // piece only.
    return Solid(BRepAlgoAPI_Cut(shape(), tool.shape()).Shape());
}

Solid Solid::fused(const Solid& other) const {
    return Solid(BRepAlgoAPI_Fuse(shape(), other.shape()).Shape());
}

Solid Solid::common(const Solid& other) const {
    // Solids that do not overlap share no volume, and so throw.
    return Solid(BRepAlgoAPI_Common(shape(), other.shape()).Shape());
}

Solid Solid::imprinted(const Solid& tool) const {
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(listOf(shape()));
    // The tool of the splitter is the section, which is only curves: the faces gain edges while
    // the volume stays whole. Splitting by the solid itself would give several solids, which the
    // constructor refuses.
    splitter.SetTools(listOf(BRepAlgoAPI_Section(shape(), tool.shape()).Shape()));
    splitter.Build();
    return Solid(splitter.Shape());
}

std::shared_ptr<host::SolidModel> Solid::model() const {
    return std::make_shared<host::SolidModel>(shape());
}

void Solid::writeStep(const std::filesystem::path& file) const {
    writeStepFile(shape(), file);
}

void writeStepFile(const TopoDS_Shape& shape, const std::filesystem::path& file, const char* unit, bool asAssembly) {
#ifdef __SANITIZE_ADDRESS__
    const __lsan::ScopedDisabler theKernelsWriterLeaks;
#endif
    // Silences the kernel's messages for the rest of the process, as the messenger is shared.
    Message::DefaultMessenger()->ChangePrinters().Clear();
    STEPControl_Writer writer;
    // The parameters are known once a writer has set up the STEP controller, so they follow its
    // construction. They are global and outlast this call, which is why both are set each time.
    Interface_Static::SetCVal("write.step.unit", unit);
    Interface_Static::SetIVal("write.step.assembly", asAssembly);
    // Starts a new model after the parameters are set.
    writer.Model(true);
    if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone || writer.Write(file.c_str()) != IFSelect_RetDone)
        throw std::runtime_error("cannot write " + file.string());
}

Xyz askewPoint(const Xyz& point) {
    return host::toXyz(toPoint(point).Transformed(askewMotion()));
}

Xyz askewVector(const Xyz& vector) {
    // A gp_Vec takes the turn without the shift: the zero vector stays zero, whereas askewPoint
    // moves the origin.
    return host::toXyz(gp_Pnt(gp_Vec(toPoint(vector).XYZ()).Transformed(askewMotion()).XYZ()));
}

Solid box(double x, double y, double z) {
    return Solid(BRepPrimAPI_MakeBox(x, y, z).Shape());
}

Solid cylinder(double radius, double height) {
    return Solid(BRepPrimAPI_MakeCylinder(radius, height).Shape());
}

Solid cone(double baseRadius, double topRadius, double height) {
    return Solid(BRepPrimAPI_MakeCone(baseRadius, topRadius, height).Shape());
}

Solid sphere(double radius) {
    return Solid(BRepPrimAPI_MakeSphere(radius).Shape());
}

Solid hollowSphere(double outerRadius, double innerRadius) {
    return sphere(outerRadius).cut(sphere(innerRadius));
}

Solid torus(double majorRadius, double minorRadius) {
    return Solid(BRepPrimAPI_MakeTorus(majorRadius, minorRadius).Shape());
}

Solid tube(double outerRadius, double innerRadius, double height) {
    return cylinder(outerRadius, height).cut(cylinder(innerRadius, height));
}

Solid prism(const std::vector<std::array<double, 2>>& polygon, double height) {
    BRepBuilderAPI_MakePolygon outline;
    for (const auto& [x, y] : polygon)
        outline.Add(gp_Pnt(x, y, 0));
    // Adds the edge from the last point back to the first, so the polygon need not repeat its
    // first point.
    outline.Close();
    return drawnUp(outline.Wire(), height);
}

Solid revolved(const std::vector<std::array<double, 2>>& profile, double fromDegrees, double sweepDegrees) {
    const double angle = fromDegrees * std::numbers::pi / 180;
    BRepBuilderAPI_MakePolygon outline;
    // The profile is drawn in the half plane at the starting angle, from which the sweep goes on:
    // at 90 degrees, radius 2 and height 3 give the point (0, 2, 3).
    for (const auto& [radius, height] : profile)
        outline.Add(gp_Pnt(radius * std::cos(angle), radius * std::sin(angle), height));
    outline.Close();
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(outline.Wire(), /*OnlyPlane=*/true);
    return Solid(BRepPrimAPI_MakeRevol(section, gp::OZ(), sweepDegrees * std::numbers::pi / 180).Shape());
}

Solid roundedSocket(double discRadius, double halfThickness, double cavityRadius, double filletRadius) {
    const double h = halfThickness;
    const double centreHeight = h - filletRadius;
    // The fillet's centre lies cavityRadius + filletRadius from the origin, and Pythagoras gives
    // its distance from the axis. For a half thickness of 3, a cavity of 5 and a fillet of 1.25,
    // its height is 1.75 and this is sqrt(6.25² - 1.75²) = 6. The disc's radius must be larger.
    const double rimRadius =
        std::sqrt((cavityRadius + filletRadius) * (cavityRadius + filletRadius) - centreHeight * centreHeight);
    // Where the sphere meets the bottom face: 4 with the same numbers. The cavity's radius must
    // exceed the half thickness, or the sphere would not reach that face.
    const double bottomRadius = std::sqrt(cavityRadius * cavityRadius - h * h);
    // The half section in the plane y = 0: the fillet's circle touches the top face above its centre, and the
    // sphere on the line from the origin through that centre.
    const gp_Pnt rim(rimRadius, 0, h), centre(rimRadius, 0, centreHeight);
    // Shrinks the centre's position onto the sphere: 5 / 6.25 = 0.8 gives the tangent point (4.8,
    // 0, 1.4), at distance 5 from the origin.
    const double toSphere = cavityRadius / (cavityRadius + filletRadius);
    const gp_Pnt tangent(rimRadius * toSphere, 0, centreHeight * toSphere);
    // The sum of two unit vectors points along their bisector; scaled to the fillet's radius it
    // leads from the centre to a third point of the arc, between the tangent point and the rim.
    const gp_Vec halfway =
        (gp_Vec(centre, tangent).Normalized() + gp_Vec(centre, rim).Normalized()).Normalized() * filletRadius;
    // Each edge begins where the one before ends, and the fillet closes the wire at the rim.
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(rim, gp_Pnt(discRadius, 0, h)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(discRadius, 0, h), gp_Pnt(discRadius, 0, -h)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(discRadius, 0, -h), gp_Pnt(bottomRadius, 0, -h)).Edge());
    // The middle point of the cavity's arc. It lies between the two ends only while the tangent
    // point is above z = 0, so the fillet's radius must be less than the half thickness.
    const gp_Pnt equator(cavityRadius, 0, 0);
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(bottomRadius, 0, -h), equator, tangent).Value()));
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(tangent, centre.Translated(halfway), rim).Value()));
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(wire.Wire(), /*OnlyPlane=*/true);
    return Solid(BRepPrimAPI_MakeRevol(section, gp::OZ(), 2 * std::numbers::pi).Shape());
}

Solid holedBlock(double x, double y, double z, double holeRadius) {
    return box(x, y, z).cut(cylinder(holeRadius, z).moved({x / 2, y / 2, 0}));
}

Solid lBlock(double side, double leg, double height) {
    return prism({{0, 0}, {side, 0}, {side, leg}, {leg, leg}, {leg, side}, {0, side}}, height);
}

Solid domedBlock(double x, double y, double z, double rise) {
    // The four inner control points weigh 9/16 in the middle.
    TColgp_Array2OfPnt net(0, 3, 0, 3);
    // i % 3 is 0 in the border rows 0 and 3, so the border stays flat at z and meets the walls of
    // the box. With a rise of 2 the inner points go up by 32/9, and the middle of the surface by
    // 9/16 of that, which is 2.
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j)
            net(i, j) = gp_Pnt(x * i / 3, y * j / 3, z + (i % 3 && j % 3 ? rise * 16 / 9 : 0));
    BRepBuilderAPI_Sewing sewing;
    sewing.Add(BRepBuilderAPI_MakeFace(new Geom_BezierSurface(net), Precision::Confusion()).Face());
    BRepPrimAPI_MakeBox block(x, y, z);
    // The top face is left out, as the dome takes its place. Sewing joins the separate faces along
    // their coinciding edges into one shell.
    for (const TopoDS_Face& side :
         {block.BottomFace(), block.LeftFace(), block.RightFace(), block.FrontFace(), block.BackFace()})
        sewing.Add(side);
    sewing.Perform();
    // SolidFromShell also orients the shell so that the solid encloses a finite volume.
    return Solid(ShapeFix_Solid().SolidFromShell(TopoDS::Shell(sewing.SewedShape())));
}

Solid ellipticCylinder(double xRadius, double yRadius, double height) {
    // gp_Elips needs its major radius first and along the frame's x direction, so radii 3 and 5
    // turn the frame to lay the 5 along y.
    const gp_Ax2 frame(gp::Origin(), gp::DZ(), xRadius >= yRadius ? gp::DX() : gp::DY());
    const gp_Elips ellipse(frame, std::max(xRadius, yRadius), std::min(xRadius, yRadius));
    return drawnUp(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(ellipse).Edge()).Wire(), height);
}

Solid barrel(double endRadius, double middleRadius, double height) {
    TColgp_Array1OfPnt parabola(1, 3);
    parabola(1) = gp_Pnt(endRadius, 0, 0);
    // A quadratic Bezier curve passes its middle at a quarter of the ends plus half of this point.
    // Radii 3 and 4 put it at 5, and (3 + 2 * 5 + 3) / 4 = 4.
    parabola(2) = gp_Pnt(2 * middleRadius - endRadius, 0, height / 2);
    parabola(3) = gp_Pnt(endRadius, 0, height);
    return Solid(BRepPrimAPI_MakeRevolution(Handle(Geom_Curve)(new Geom_BezierCurve(parabola))).Shape());
}

std::vector<NamedSolid> solidsOfEveryKind() {
    // The drill of crossDrilledRod is turned from z to x and runs from x = -4 to 4, beyond the
    // rod's radius of 3 on both sides. ballWithFlat loses its cap above z = 4, which leaves a flat
    // of radius sqrt(25 - 16) = 3.
    return {
        {"box", box(10, 7, 4)},
        {"lBlock", lBlock(10, 4, 3)},
        {"cylinder", cylinder(3, 10)},
        {"holedBlock", holedBlock(10, 8, 4, 2)},
        {"cone", cone(4, 0, 8)},
        {"frustum", cone(4, 2, 6)},
        {"sphere", sphere(5)},
        {"hollowSphere", hollowSphere(5, 3)},
        {"ballWithFlat", sphere(5).cut(box(10, 10, 2).moved({-5, -5, 4}))},
        {"torus", torus(4, 1.5)},
        {"roundedBox", box(10, 8, 6).filleted(1.5)},
        {"crossDrilledRod", cylinder(3, 10).cut(cylinder(1.2, 8).turned({0, 1, 0}, 90).moved({-4, 0, 5}))},
        {"domedBlock", domedBlock(10, 8, 3, 2)},
        {"nurbsCylinder", cylinder(3, 10).asNurbs()},
        {"nurbsSphere", sphere(5).asNurbs()},
        {"ellipticCylinder", ellipticCylinder(5, 3, 6)},
        {"barrel", barrel(3, 4, 10)},
    };
}

} // namespace tessara::testing
