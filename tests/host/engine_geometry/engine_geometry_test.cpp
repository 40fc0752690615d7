// The engine's own curves and surfaces, built from the host's model, against the kernel's solid as it was read.

#include "host/model/kernel/step_reader.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/nurbs_surf.h"
#include "mesher/geometry/surface.h"
#include "tests/support/attached_body.h"
#include "tests/support/corpus.h"
#include "tests/support/solids/solids.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

using namespace mesher;

constexpr double kPositionTolerance = 1e-6; ///< Of the model's size.
// In radians, as gp_Vec::Angle gives them. A normal on the wrong side would be off by about pi, so
// this bound checks the side as well as the direction.
constexpr double kAngleTolerance = 1e-5;

Point3 toPoint3(const Xyz& point) {
    return {point[0], point[1], point[2]};
}

Xyz toXyz(const gp_Pnt& point) {
    return {point.X(), point.Y(), point.Z()};
}

/// The engine's point nearest to the kernel's at `uv` lies on the kernel's surface and has its outward normal.
void expectSurfaceAgreesAt(const host::SolidModel& model, const TopoDS_Face& face, const gp_Pnt2d& uv) {
    // The surface comes with the face's location applied but without its orientation, which the
    // normal further down has to take into account.
    ShapeAnalysis_Surface kernel(BRep_Tool::Surface(face));
    const Xyz target = toXyz(kernel.Value(uv));
    // The model may join or split the kernel's faces, so the counterpart is found by position and
    // not by counting.
    const Topoid id = model.nearest(kFaceDimension, target);
    SCOPED_TRACE("face " + std::to_string(topoidNumber(id)));
    const Surface& surface = *findAttribute(id)->surface();
    EXPECT_EQ(surface.surfaceKind() == SurfaceKind::HostEvaluated,
              model.getEntity(id)->geomType() == GeomType::OtherSurface);

    SurfacePoint found;
    Vector3 normal;
    // The search gets no starting guess. The lines below read both results, so a failure ends the
    // check of this point here.
    ASSERT_EQ(surface.projectWithNormal(kNoStartUv, toPoint3(target), found, normal), Status::Ok);
    // The engine's search on a NURBS surface stops once it is within the surface's own tolerance.
    const auto* nurbs = dynamic_cast<const NurbsSurf*>(&surface);
    EXPECT_EQ(nurbs != nullptr, surface.surfaceKind() == SurfaceKind::Nurbs);
    const double reach = nurbs ? nurbs->distTol() : kPositionTolerance * model.size();
    EXPECT_LE(found.point.distance(toPoint3(target)), reach);

    const gp_Pnt engines(found.point.x, found.point.y, found.point.z);
    // The engine's point may lie a little away from `uv`, so the kernel finds its own parameters
    // for it, with `uv` as a start close by.
    const gp_Pnt2d there = kernel.NextValueOfUV(uv, engines, Precision::Confusion());
    gp_Pnt kernels;
    gp_Vec alongU, alongV;
    kernel.Surface()->D1(there.X(), there.Y(), kernels, alongU, alongV);
    // The cross product of the two partial derivatives is the surface's normal. A reversed face
    // has its material on the other side, and swapping the factors flips the sign.
    const gp_Vec outward = face.Orientation() == TopAbs_REVERSED ? alongV ^ alongU : alongU ^ alongV;
    EXPECT_LE(engines.Distance(kernels), kPositionTolerance * model.size());
    EXPECT_LE(outward.Angle({normal.x, normal.y, normal.z}), kAngleTolerance);
}

void expectSurfaceAgrees(const host::SolidModel& model, const TopoDS_Face& face) {
    const BRepAdaptor_Surface box(face);
    const BRepTopAdaptor_FClass2d classifier(face, Precision::PConfusion());
    for (const double s : {0.07, 0.41, 0.83})
        for (const double t : {0.11, 0.56, 0.94}) {
            // The shares are mapped into the face's parameter range: in a range of 0 to 2 pi, 0.41
            // gives about 2.58.
            const gp_Pnt2d uv(std::lerp(box.FirstUParameter(), box.LastUParameter(), s),
                              std::lerp(box.FirstVParameter(), box.LastVParameter(), t));
            // The parameter box can reach beyond the trimmed face, for instance into a hole. A
            // point there could have another face as its nearest, so points outside are left out.
            if (classifier.Perform(uv) == TopAbs_IN)
                expectSurfaceAgreesAt(model, face, uv);
        }
}

/// The host's curve is the kernel's, trimmed to the edge.
void expectCurveFollowsHost(const QelEntity& edge, double tolerance) {
    SCOPED_TRACE("edge " + std::to_string(topoidNumber(edge.id())));
    const Curve& curve = *attributeOf(edge).curve();
    EXPECT_EQ(curve.kind() == CurveKind::HostEvaluated, edge.geomType() == GeomType::OtherCurve);
    EXPECT_NEAR(curve.length(), edge.curveGeom()->length(0, 1), 10 * tolerance);
    // The host's curve runs from 0 to 1 and the engine's over a range of its own, so the two are
    // compared at equal shares: in a range of 2 to 6, the share 0.3 stands for 3.2.
    for (const double share : {0.0, 0.3, 0.85, 1.0}) {
        Point3 point;
        ASSERT_EQ(curve.evaluate(std::lerp(curve.range().min, curve.range().max, share), point), Status::Ok);
        EXPECT_LE(point.distance(toPoint3(edge.curveGeom()->point(share))), tolerance);
    }
}

void expectAgreement(const TopoDS_Shape& solid, double gap) {
    const AttachedBody body(std::make_shared<host::SolidModel>(solid));
    const host::SolidModel& model = body.model();
    for (TopExp_Explorer face(solid, TopAbs_FACE); face.More(); face.Next())
        expectSurfaceAgrees(model, TopoDS::Face(face.Current()));
    // `gap` loosens the check of the edges alone; the faces keep the fixed tolerance. Entity
    // numbers start at 1.
    for (std::uint32_t number = 1; number <= model.count(kEdgeDimension); ++number)
        expectCurveFollowsHost(*model.getEntity(makeTopoid(kEdgeDimension, number)), gap * model.size());
}

TEST(EngineGeometry, AgreesWithTheKernelOnEveryKindOfSolid) {
    for (const auto& [name, solid] : solidsOfEveryKind()) {
        SCOPED_TRACE(name);
        expectAgreement(solid.shape(), kPositionTolerance);
        // The same solid again with its handedness reversed, off the axes and far from the origin,
        // where coordinates of about 1e4 leave fewer digits for small differences.
        expectAgreement(solid.mirrored().askew().moved({3e4, -1e4, 2e4}).shape(), kPositionTolerance);
    }
}

TEST(EngineGeometry, AgreesWithTheKernelOnRealParts) {
    // The engine draws lines and arcs through their vertices, which real files leave a little off the curves.
    constexpr double kVertexGap = 1e-4;
    const std::vector<CorpusPart> parts = corpusParts();
    if (parts.empty())
        GTEST_SKIP() << "no ../shared/parts";
    for (const CorpusPart& part : parts) {
        SCOPED_TRACE(part.name);
        expectAgreement(host::readStepSolid(part.file, {}), kVertexGap);
    }
}

} // namespace
} // namespace tessara::testing
