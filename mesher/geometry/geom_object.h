// What makes a curve or surface an object of the application framework: a class number, and interfaces through which
// a caller outside the mesher can evaluate and read it.
//
// The `define...` operations of the classes are their set-ups in the framework's convention: true means success.
#pragma once

#include "interfaces/persistent_object.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/surface.h"

#include <array>

namespace tessara::mesher {

/// The framework side of a geometry class. No database holds it.
class GeomObject : public TSPersistentObject {
public:
    virtual int list(PrintFunction print) const = 0;
    virtual bool restore(TSArchive& archive, int version) = 0;
    virtual GeomType geomType() const = 0;

    int dump(PrintFunction print) const final { return list(print); }
    bool load(TSArchive& archive, int version) final { return restore(archive, version); }

protected:
    using TSPersistentObject::TSPersistentObject;
};

/// A curve in plain coordinates. A point that cannot be computed is (0, 0, 0).
class GeomEvalInterface {
public:
    virtual ~GeomEvalInterface() = default;
    virtual Interval range() const = 0;
    virtual Xyz evaluate(double t) const = 0;
    virtual Xyz project(const Xyz& target, double guess, double& t) const = 0;
    virtual Status lengthBetween(double ta, double tb, double& length) const = 0;
    virtual BoxBounds boxAsDoubles() const = 0;
};

/// A surface in plain coordinates. A point or normal that cannot be computed is (0, 0, 0).
class SurfaceGeomEval {
public:
    virtual ~SurfaceGeomEval() = default;
    /// In the host's order: uMin, vMin, uMax, vMax.
    virtual std::array<double, 4> range() const = 0;
    virtual Xyz evaluate(double u, double v) const = 0;
    virtual Xyz normal(double u, double v) const = 0;
    virtual Xyz project(const Xyz& target, Uv start, Uv& found) const = 0;
    /// Kept free for later use; does nothing.
    virtual void reserved(void* /*argument*/) const {}
};

/// The base of the interfaces that read a geometry class's defining values.
class GeomDataInterface {
public:
    virtual ~GeomDataInterface() = default;
    virtual bool save(TSArchive& archive) const = 0;
    virtual bool restore(TSArchive& archive, int version) = 0;
};

/// A curve that is also a framework object.
class PersistentCurve : public Curve, public GeomObject, public GeomEvalInterface {
public:
    bool save(TSArchive& archive) const override { return Curve::save(archive); }
    bool restore(TSArchive& archive, int version) override { return Curve::restore(archive, version); }
    int list(PrintFunction print) const override { return Curve::list(print); }
    Interval range() const override = 0;
    Status lengthBetween(double ta, double tb, double& length) const override = 0;

    using Curve::evaluate;
    using Curve::project;
    Xyz evaluate(double t) const final;
    Xyz project(const Xyz& target, double guess, double& t) const final;
    BoxBounds boxAsDoubles() const final;

protected:
    explicit PersistentCurve(ClassId id) : GeomObject(id) {}
};

/// A surface that is also a framework object.
class PersistentSurface : public Surface, public GeomObject, public SurfaceGeomEval {
public:
    bool save(TSArchive& archive) const override { return Surface::save(archive); }
    bool restore(TSArchive& archive, int version) override { return Surface::restore(archive, version); }
    int list(PrintFunction print) const override { return Surface::list(print); }

    using Surface::evaluate;
    using Surface::project;
    std::array<double, 4> range() const final;
    Xyz evaluate(double u, double v) const final;
    Xyz normal(double u, double v) const final;
    Xyz project(const Xyz& target, Uv start, Uv& found) const final;

protected:
    explicit PersistentSurface(ClassId id) : GeomObject(id) {}
};

} // namespace tessara::mesher
