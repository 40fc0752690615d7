#pragma once

// Solids for tests, made in code and combined freely:
//
//     const auto model = box(10, 10, 2).cut(cylinder(2, 2).moved({5, 5, 0})).askew().model();
//     qel.setModelLayer(new host::ModelLayer(model));
//     const Topoid top = model->nearest(kFaceDimension, askewPoint({1, 1, 2}));

#include "host/model/model_layer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tessara::testing {

class Solid {
public:
    explicit Solid(const TopoDS_Shape& shape);

    /// Turned about an odd axis and shifted, so that nothing lines up with the coordinate axes.
    Solid askew(bool wanted = true) const;
    Solid moved(const Xyz& offset) const;
    /// About an axis through the origin.
    Solid turned(const Xyz& axis, double degrees) const;
    Solid scaled(double factor) const;
    /// In the plane x = 0, which makes every surface's frame left-handed.
    Solid mirrored() const;
    /// The same shape with every surface and curve a NURBS. Closed faces keep their seams and poles.
    Solid asNurbs() const;
    /// With every closed face and edge in two halves, as many CAD systems write them.
    Solid inHalves() const;
    /// With every edge rounded.
    Solid filleted(double radius) const;

    Solid cut(const Solid& tool) const;
    /// Faces that meet on one surface stay apart, which is a way to split a face.
    Solid fused(const Solid& other) const;
    Solid common(const Solid& other) const;
    /// With its faces split where those of `tool` cross them.
    Solid imprinted(const Solid& tool) const;

    /// The model also tells the exact volume and each entity's size.
    std::shared_ptr<host::SolidModel> model() const;
    void writeStep(const std::filesystem::path& file) const;
    const TopoDS_Shape& shape() const { return *shape_; }

private:
    std::shared_ptr<const TopoDS_Shape> shape_;
};

/// Any shape of the kernel, with its lengths restated in `unit`: "MM", "M" or "INCH".
void writeStepFile(const TopoDS_Shape& shape, const std::filesystem::path& file, const char* unit = "MM",
                   bool asAssembly = false);

/// Where `askew` takes a point, and a direction.
Xyz askewPoint(const Xyz& point);
Xyz askewVector(const Xyz& vector);

/// From the origin to (x, y, z).
Solid box(double x, double y, double z);
/// These two stand on the origin, along z. A top radius of 0 gives an apex.
Solid cylinder(double radius, double height);
Solid cone(double baseRadius, double topRadius, double height);
/// These are centred on the origin, the torus about z.
Solid sphere(double radius);
Solid hollowSphere(double outerRadius, double innerRadius);
Solid torus(double majorRadius, double minorRadius);
Solid tube(double outerRadius, double innerRadius, double height);
/// A polygon in the plane z = 0, given as (x, y), drawn up along z.
Solid prism(const std::vector<std::array<double, 2>>& polygon, double height);
/// A polygon of (radius, height) in the half plane at `fromDegrees` about z, swept `sweepDegrees` from there.
Solid revolved(const std::vector<std::array<double, 2>>& profile, double fromDegrees, double sweepDegrees = 360);
/// A box with a hole along z through its middle.
Solid holedBlock(double x, double y, double z, double holeRadius);
/// The box (side, side, height) less the square beyond (leg, leg).
Solid lBlock(double side, double leg, double height);
/// A box whose top is one bicubic NURBS face, with a bulge of about `rise` and straight edges.
Solid domedBlock(double x, double y, double z, double rise);
/// An elliptic cylinder along z: the host evaluates its side, which has a seam, and its two ellipses.
Solid ellipticCylinder(double xRadius, double yRadius, double height);
/// A body of revolution about z from 0 to `height`, widest in the middle, whose side the host evaluates.
Solid barrel(double endRadius, double middleRadius, double height);

/// A disc of `discRadius` from z = -halfThickness to halfThickness, with a spherical cavity of `cavityRadius` at the
/// origin, open at both faces; the cavity's top rim is rounded with `filletRadius`, its bottom rim sharp.
Solid roundedSocket(double discRadius, double halfThickness, double cavityRadius, double filletRadius);

struct NamedSolid {
    std::string name;
    Solid solid;
};

/// One solid, about 10 across, of every kind of face and boundary: for a test that must hold on all of them.
std::vector<NamedSolid> solidsOfEveryKind();

} // namespace tessara::testing
