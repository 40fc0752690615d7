#pragma once

#include "interfaces/topoid.h"
#include "mesher/foundation/pooled.h"
#include "mesher/geometry/parameters.h"

#include <cstdint>

namespace tessara::mesher {

/// How the face of a record uses a merged edge; kept on the face records of the edge's mid-side point.
enum class SideCode : std::uint8_t { Along = 0, Reversed = 1, Cancelled = 2 };

/// The parameter that is constant along the crease of a NURBS surface on which a point lies.
enum class CreaseDirection : std::uint8_t { None = 0, U = 1, V = 2 };

/// One classification of a mesh point: the model entity it lies on, and its parameters there (u on an edge, (u, v) on
/// a face). The parameters are stored as floats. A copy takes everything but the place in the owner's list.
class GeomPoint : public Pooled<GeomPoint> {
public:
    /// The value of a parameter that has not been found yet.
    static constexpr float kUnset = -9999.0f;

    GeomPoint() = default;
    GeomPoint(const GeomPoint& other) : values_(other.values_) {}
    // Assigning the plain values to themselves is harmless.
    GeomPoint& operator=(const GeomPoint& other) { // NOLINT(bugprone-unhandled-self-assignment)
        values_ = other.values_;
        return *this;
    }

    /// Copies the other record, but keeps this one's crease direction.
    void assign(const GeomPoint& other) {
        const CreaseDirection crease = values_.crease;
        values_ = other.values_;
        values_.crease = crease;
    }

    /// The three initialisations take the dimension from the topoid and mark the parameters valid.
    void initOnTopoid(Topoid topoid) {
        setTopoid(topoid);
        setParametersValid(true);
    }
    void initOnCurve(Topoid topoid, double t) {
        initOnTopoid(topoid);
        setU(t);
    }
    void initOnSurface(Topoid topoid, double u, double v) {
        initOnTopoid(topoid);
        setUV(u, v);
    }

    Topoid getTopoid() const { return values_.topoid; }
    /// The dimension follows the topoid.
    void setTopoid(Topoid topoid) {
        values_.topoid = topoid;
        values_.dimension = static_cast<std::uint8_t>(topoidDimension(topoid));
    }

    /// 0 vertex, 1 edge, 2 face, 3 volume.
    int getDimension() const { return values_.dimension; }
    bool isDimension0() const { return getDimension() == 0; }
    bool isDimension1() const { return getDimension() == 1; }
    bool isDimension2() const { return getDimension() == 2; }
    bool isDimension3() const { return getDimension() == 3; }
    void setDimension1() { values_.dimension = 1; }
    void setDimension2() { values_.dimension = 2; }

    float getU() const { return values_.u; }
    float getV() const { return values_.v; }
    Uv getUV() const { return {values_.u, values_.v}; }
    void getUAndV(double& u, double& v) const {
        u = values_.u;
        v = values_.v;
    }
    void setU(double u) { values_.u = static_cast<float>(u); }
    void setUV(double u, double v) {
        setU(u);
        values_.v = static_cast<float>(v);
    }
    void setUV(const Uv& uv) { setUV(uv.u, uv.v); }

    /// The parameters belong to the point's current position.
    bool hasValidParameters() const { return values_.parametersValid; }
    void setParametersValid(bool on) { values_.parametersValid = on; }

    /// The last projection found the point within the entity's tolerance of its geometry, or moved it there.
    bool isOnGeometry() const { return values_.onGeometry; }
    void setOnGeometry(bool on) { values_.onGeometry = on; }

    /// This record names the point's main classification.
    bool isPrime() const { return values_.prime; }
    void setPrime(bool on) { values_.prime = on; }

    /// On a vertex record: a vertex of the face being meshed. On a face record: a singular point of the surface.
    bool isVertexOrSingular() const { return values_.vertexOrSingular; }
    void setVertexOrSingular(bool on) { values_.vertexOrSingular = on; }

    /// Some projection gave parameters clear of every end of the parameter range.
    bool hasInteriorParameters() const { return values_.interior; }
    void setInteriorParameters(bool on) { values_.interior = on; }

    SideCode getSideCode() const { return values_.sideCode; }
    void setSideCode(SideCode code) { values_.sideCode = code; }

    CreaseDirection getCreaseDirection() const { return values_.crease; }
    void setCreaseDirection(CreaseDirection direction) { values_.crease = direction; }

    /// The next record of the same point.
    GeomPoint* getNext() const { return next_; }

    // The same flags by their numbers.
    bool isFlag4() const { return hasValidParameters(); }
    void setFlag4(bool on) { setParametersValid(on); }
    bool isFlag5() const { return isOnGeometry(); }
    void setFlag5(bool on) { setOnGeometry(on); }
    bool isFlag7() const { return isVertexOrSingular(); }
    void setFlag7(bool on) { setVertexOrSingular(on); }
    void setFlag10(bool on) { setInteriorParameters(on); }
    int getBits2to3() const { return static_cast<int>(getSideCode()); }
    void setBits2to3(int code) {
        if (code >= 0 && code <= 3)
            setSideCode(static_cast<SideCode>(code));
    }
    int getBits8to9() const { return static_cast<int>(getCreaseDirection()); }
    void setBits8to9(int code) { setCreaseDirection(static_cast<CreaseDirection>(code == 1 || code == 2 ? code : 0)); }

private:
    friend class MBPoint;
    void setNext(GeomPoint* next) { next_ = next; }

    struct Values {
        Topoid topoid = 0;
        float u = kUnset;
        float v = kUnset;
        std::uint8_t dimension = 3;
        SideCode sideCode = SideCode::Along;
        CreaseDirection crease = CreaseDirection::None;
        bool parametersValid : 1 = false;
        bool onGeometry : 1 = false;
        bool prime : 1 = false;
        bool vertexOrSingular : 1 = false;
        bool interior : 1 = false;
    };

    Values values_;
    GeomPoint* next_ = nullptr;
};

} // namespace tessara::mesher
