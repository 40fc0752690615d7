#include "host/model/kernel/face_area.h"

#include "host/model/kernel/parameter_box.h"

#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <array>
#include <cmath>

namespace tessara::host {
namespace {

/// The 15-point Kronrod rule on [-1, 1], whose odd nodes are the 7-point Gauss rule's: the nodes from the end inwards,
/// the Kronrod weights, and the Gauss weights of the odd nodes.
constexpr std::array<double, 8> kNodes{
    0.991455371120812639, 0.949107912342758525, 0.864864423359769073, 0.741531185599394440,
    0.586087235467691130, 0.405845151377397167, 0.207784955007898468, 0.0};
constexpr std::array<double, 8> kKronrodWeights{0.022935322010529225, 0.063092092629978553, 0.104790010322250184,
                                                0.140653259715525919, 0.169004726639267903, 0.190350578064785410,
                                                0.204432940075298892, 0.209482141084727828};
constexpr std::array<double, 4> kGaussWeights{0.129484966168869693, 0.279705391489276668, 0.381830050505118945,
                                              0.417959183673469388};

/// An integral that takes more pieces than this is not smooth enough to trust.
constexpr int kMostPieces = 2048;

/// Integrates by halving each piece until its two rules agree to `relativeTolerance` of the integral of the
/// integrand's absolute value over it, or to `noise` for each unit of its length: the sum of many signed pieces then
/// keeps the tolerance of the whole, and an integrand that is zero but for rounding still settles.
template <typename Integrand>
class Integral {
public:
    Integral(const Integrand& integrand, double relativeTolerance)
        : integrand_(integrand), relativeTolerance_(relativeTolerance) {}

    /// Empty when the pieces run out.
    std::optional<double> over(double from, double to, double noise) {
        pieces_ = 0;
        noise_ = noise;
        return piece(from, to);
    }

private:
    std::optional<double> piece(double from, double to) {
        if (++pieces_ > kMostPieces)
            return std::nullopt;
        const double middle = 0.5 * (from + to), half = 0.5 * (to - from);
        double kronrod = 0, gauss = 0, magnitude = 0;
        for (std::size_t i = 0; i < kNodes.size(); ++i) {
            double sum = 0, absolute = 0;
            for (const double side : {-1.0, 1.0}) {
                const double value = integrand_(middle + side * half * kNodes[i]);
                sum += value;
                absolute += std::abs(value);
                if (kNodes[i] == 0)
                    break;
            }
            kronrod += kKronrodWeights[i] * sum;
            magnitude += kKronrodWeights[i] * absolute;
            if (i % 2 == 1)
                gauss += kGaussWeights[i / 2] * sum;
        }
        if (!std::isfinite(kronrod))
            return std::nullopt;
        const double length = std::abs(to - from);
        if (std::abs(half * (kronrod - gauss)) <= relativeTolerance_ * std::abs(half) * magnitude + noise_ * length)
            return half * kronrod;
        const std::optional<double> first = piece(from, middle);
        const std::optional<double> second = first ? piece(middle, to) : std::nullopt;
        return second ? std::optional(*first + *second) : std::nullopt;
    }

    const Integrand& integrand_;
    double relativeTolerance_;
    double noise_ = 0;
    int pieces_ = 0;
};

/// A grid's estimate of the area over the face's box of parameters: only a scale for the rounding of the integrals.
double roughArea(const BRepAdaptor_Surface& surface, const ParameterBox& box) {
    constexpr int kCells = 4;
    double sum = 0;
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            gp_Pnt point;
            gp_Vec alongU, alongV;
            const gp_XY uv = box.at((i + 0.5) / kCells, (j + 0.5) / kCells);
            surface.D1(uv.X(), uv.Y(), point, alongU, alongV);
            sum += alongU.Crossed(alongV).Magnitude();
        }
    return sum * box.u.width() * box.v.width() / (kCells * kCells);
}

} // namespace

std::optional<double> areaOverParameters(const TopoDS_Face& face, double relativeTolerance) {
    const BRepAdaptor_Surface surface(face, /*R=*/false);
    ParameterBox box;
    BRepTools::UVBounds(face, box.u.first, box.u.last, box.v.first, box.v.last);
    const double scale = roughArea(surface, box);
    if (!(scale > 0) || !std::isfinite(scale))
        return std::nullopt;

    // Across from u = box.u.first at the height v of a point on an edge.
    double v = 0;
    const auto areaElement = [&](double u) {
        gp_Pnt point;
        gp_Vec alongU, alongV;
        surface.D1(u, v, point, alongU, alongV);
        return alongU.Crossed(alongV).Magnitude();
    };
    Integral across(areaElement, relativeTolerance);
    const double acrossNoise = relativeTolerance * scale / (box.u.width() * box.v.width());

    bool settled = true;
    const BRepAdaptor_Curve2d* edge = nullptr;
    const auto alongEdge = [&](double t) {
        gp_Pnt2d uv;
        gp_Vec2d tangent;
        edge->D1(t, uv, tangent);
        if (tangent.Y() == 0)
            return 0.0;
        v = uv.Y();
        const std::optional<double> swept = across.over(box.u.first, uv.X(), acrossNoise);
        settled = settled && swept.has_value();
        return swept.value_or(0.0) * tangent.Y();
    };
    Integral around(alongEdge, relativeTolerance);

    // Green's theorem: the area is the integral of the swept area dv round the edges, each followed in its own sense.
    double area = 0;
    for (TopExp_Explorer explorer(face, TopAbs_EDGE); explorer.More() && settled; explorer.Next()) {
        const TopoDS_Edge& use = TopoDS::Edge(explorer.Current());
        if (use.Orientation() != TopAbs_FORWARD && use.Orientation() != TopAbs_REVERSED)
            continue;
        const BRepAdaptor_Curve2d curve(use, face);
        edge = &curve;
        const double first = curve.FirstParameter(), last = curve.LastParameter();
        const double noise = relativeTolerance * scale / std::abs(last - first);
        const std::optional<double> piece =
            use.Orientation() == TopAbs_FORWARD ? around.over(first, last, noise) : around.over(last, first, noise);
        settled = settled && piece.has_value();
        area += piece.value_or(0.0);
    }
    return settled && std::isfinite(area) ? std::optional(std::abs(area)) : std::nullopt;
}

} // namespace tessara::host
