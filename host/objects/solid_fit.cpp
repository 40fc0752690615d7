#include "host/objects/solid_fit.h"

#include "interfaces/console.h"
#include "interfaces/database_access.h"
#include "interfaces/qel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessara::host {
namespace {

using Barycentric3 = std::array<double, 3>;
using Barycentric4 = std::array<double, 4>;

Xyz& operator+=(Xyz& sum, const Xyz& term) {
    for (int axis = 0; axis < 3; ++axis)
        sum[axis] += term[axis];
    return sum;
}

Xyz scaled(const Xyz& vector, double factor) {
    return {vector[0] * factor, vector[1] * factor, vector[2] * factor};
}

Xyz cross(const Xyz& a, const Xyz& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Xyz& a, const Xyz& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/// How barycentric coordinate `k` changes with the reference coordinate `axis` (1 and up); coordinate 0 makes up the
/// rest.
double change(std::size_t k, std::size_t axis) {
    return k == axis ? 1.0 : k == 0 ? -1.0 : 0.0;
}

/// The derivative of a quadratic simplex's map along each reference axis at `at`. `nodes` holds the corners, then one
/// mid-side node for each pair in `sides`.
template <std::size_t Corners, std::size_t Sides>
std::array<Xyz, Corners - 1> tangents(const std::array<Xyz, Corners + Sides>& nodes,
                                      const std::array<std::array<int, 2>, Sides>& sides,
                                      const std::array<double, Corners>& at) {
    std::array<Xyz, Corners - 1> along{};
    for (std::size_t axis = 1; axis < Corners; ++axis) {
        Xyz& sum = along[axis - 1];
        for (std::size_t k = 0; k < Corners; ++k)
            sum += scaled(nodes[k], (4.0 * at[k] - 1.0) * change(k, axis));
        for (std::size_t s = 0; s < Sides; ++s) {
            const auto i = static_cast<std::size_t>(sides[s][0]), j = static_cast<std::size_t>(sides[s][1]);
            sum += scaled(nodes[Corners + s], 4.0 * (at[j] * change(i, axis) + at[i] * change(j, axis)));
        }
    }
    return along;
}

/// Exact for a 10-node element, whose Jacobian determinant is cubic: the rule of degree three with five points.
double elementVolume(const std::array<Xyz, kTet10NodeCount>& nodes) {
    constexpr double kCentreWeight = -0.8;
    constexpr double kOuterWeight = 0.45;
    constexpr double kReferenceVolume = 1.0 / 6.0;
    const auto determinant = [&](const Barycentric4& at) {
        const auto [a, b, c] = tangents<4, 6>(nodes, kTet10EdgeCorners, at);
        return dot(a, cross(b, c));
    };
    double sum = kCentreWeight * determinant({0.25, 0.25, 0.25, 0.25});
    for (std::size_t corner = 0; corner < 4; ++corner) {
        Barycentric4 at{1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0};
        at[corner] = 0.5;
        sum += kOuterWeight * determinant(at);
    }
    return kReferenceVolume * sum;
}

/// A 6-node triangle: corners, then the mid-side nodes of sides 0-1, 1-2 and 2-0.
using Triangle6 = std::array<Xyz, 6>;
constexpr std::array<std::array<int, 2>, 3> kTriangleSides{{{0, 1}, {1, 2}, {2, 0}}};

/// The symmetric rule of degree four with six points.
double triangleArea(const Triangle6& nodes) {
    constexpr std::array<std::array<double, 2>, 2> kOrbits{
        {{0.445948490915965, 0.223381589678011}, {0.091576213509771, 0.109951743655322}}};
    constexpr double kReferenceArea = 0.5;
    double sum = 0;
    for (const auto& [share, weight] : kOrbits)
        for (std::size_t corner = 0; corner < 3; ++corner) {
            Barycentric3 at{share, share, share};
            at[corner] = 1.0 - 2.0 * share;
            const auto [a, b] = tangents<3, 3>(nodes, kTriangleSides, at);
            const Xyz normal = cross(a, b);
            sum += weight * std::sqrt(dot(normal, normal));
        }
    return kReferenceArea * sum;
}

/// The sides of an element as corners and mid-side nodes, each seen from outside: corners, then sides 0-1, 1-2, 2-0.
constexpr std::array<std::array<int, 6>, 4> kElementSides{
    {{0, 2, 1, 6, 5, 4}, {0, 1, 3, 4, 8, 7}, {1, 2, 3, 5, 9, 8}, {0, 3, 2, 7, 9, 6}}};

struct Side {
    std::array<std::int32_t, 3> key; ///< the corners, sorted
    std::array<std::int32_t, 6> nodes;
};

/// The sides that only one element has.
std::vector<Side> boundarySides(const ITSMesh& mesh) {
    std::vector<Side> sides;
    sides.reserve(4 * static_cast<std::size_t>(mesh.getElementCount()));
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        const std::span<const std::int32_t> indices = mesh.getElementNodes(element);
        if (indices.size() != kTet10NodeCount)
            continue;
        for (const auto& local : kElementSides) {
            Side side{};
            for (std::size_t i = 0; i < 6; ++i)
                side.nodes[i] = indices[static_cast<std::size_t>(local[i])];
            side.key = {side.nodes[0], side.nodes[1], side.nodes[2]};
            std::ranges::sort(side.key);
            sides.push_back(side);
        }
    }
    std::ranges::sort(sides, {}, &Side::key);
    std::vector<Side> single;
    for (std::size_t i = 0; i < sides.size();) {
        std::size_t j = i + 1;
        while (j < sides.size() && sides[j].key == sides[i].key)
            ++j;
        if (j == i + 1)
            single.push_back(sides[i]);
        i = j;
    }
    return single;
}

/// Finds the faces on which a node lies from the entities that it names: a face itself, or the faces about an edge or
/// a vertex.
class FaceFinder {
public:
    explicit FaceFinder(const SolidModel& solid) : solid_(solid) {}

    /// Sorted.
    std::vector<Topoid> facesOf(const TSmeshNode& node) {
        std::vector<Topoid> faces;
        for (const Topoid entity : node.getTopoids()) {
            const std::vector<Topoid>& around = facesAbout(entity);
            faces.insert(faces.end(), around.begin(), around.end());
        }
        std::ranges::sort(faces);
        faces.erase(std::ranges::unique(faces).begin(), faces.end());
        return faces;
    }

private:
    const std::vector<Topoid>& facesAbout(Topoid entity) {
        const auto [place, isNew] = known_.try_emplace(entity);
        if (isNew)
            collect(entity, place->second);
        return place->second;
    }

    void collect(Topoid entity, std::vector<Topoid>& faces) const {
        const QelEntity* found = solid_.getEntity(entity);
        if (!found || found->dimension() > kFaceDimension)
            return;
        if (found->dimension() == kFaceDimension) {
            faces.push_back(entity);
            return;
        }
        for (const QelUse& use : found->upUses())
            if (use.user().dimension() == kFaceDimension)
                faces.push_back(use.user().id());
            else
                for (const QelUse& edgeUse : use.user().upUses())
                    faces.push_back(edgeUse.user().id());
    }

    const SolidModel& solid_;
    std::map<Topoid, std::vector<Topoid>> known_;
};

double distance(const Xyz& a, const Xyz& b) {
    const Xyz along{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return std::sqrt(dot(along, along));
}

/// The most that the mesher's collapse length can have been. It is a share of the part's diagonal, or 2 % of the
/// mean length of the boundary's edges where that is more. The longest side of a boundary triangle stands for that
/// mean: the edges are divided by the element size when it is taken, and later only split where they must be shorter.
double collapseLength(const SolidModel& solid, double share, double longestSide) {
    constexpr double kMeanLengthFraction = 0.02;
    return std::max(share * solid.size(), kMeanLengthFraction * longestSide);
}

/// The one face that every node of the side lies on; 0 when there is none or more than one.
Topoid faceOf(const Side& side, const ITSMesh& mesh, FaceFinder& finder) {
    std::vector<Topoid> common = finder.facesOf(mesh.getNode(side.nodes[0]));
    for (std::size_t i = 1; i < side.nodes.size() && common.size() > 1; ++i) {
        const std::vector<Topoid> faces = finder.facesOf(mesh.getNode(side.nodes[i]));
        std::vector<Topoid> kept;
        std::ranges::set_intersection(common, faces, std::back_inserter(kept));
        common = std::move(kept);
    }
    return common.size() == 1 ? common.front() : 0;
}

} // namespace

SolidFit measureFit(const ITSMesh& mesh, const SolidModel& solid, double collapseShare) {
    double volume = 0;
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        const std::span<const std::int32_t> indices = mesh.getElementNodes(element);
        if (indices.size() != kTet10NodeCount)
            continue;
        std::array<Xyz, kTet10NodeCount> nodes{};
        for (std::size_t i = 0; i < nodes.size(); ++i)
            nodes[i] = mesh.getNodeCoordinates(indices[i]);
        volume += elementVolume(nodes);
    }

    FaceFinder finder(solid);
    std::map<Topoid, double> faceAreas;
    double area = 0;
    double longestSide = 0;
    for (const Side& side : boundarySides(mesh)) {
        Triangle6 nodes{};
        for (std::size_t i = 0; i < nodes.size(); ++i)
            nodes[i] = mesh.getNodeCoordinates(side.nodes[i]);
        const double piece = triangleArea(nodes);
        area += piece;
        if (const Topoid face = faceOf(side, mesh, finder))
            faceAreas[face] += piece;
        for (const auto& [a, b] : kTriangleSides)
            longestSide =
                std::max(longestSide, distance(nodes[static_cast<std::size_t>(a)], nodes[static_cast<std::size_t>(b)]));
    }

    SolidFit fit;
    // A cavity that the mesher has closed whole is filled: its walls are no boundary of the mesh. Its volume still
    // counts, so that what the filling adds stays within the tolerance of the solid's.
    std::set<Topoid> filled;
    for (const std::vector<Topoid>& shell : solid.innerShells())
        if (std::ranges::none_of(shell, [&](Topoid face) { return faceAreas.contains(face); })) {
            fit.filledCavities.push_back(shell);
            filled.insert(shell.begin(), shell.end());
        }

    // Every other face without a triangle is one that the mesher closed, as the walls of a slot open to the outside,
    // or one whose shape the mesh lost. Closing a void of width w between walls of total area A fills w A / 2, and
    // the mesher closes only what is narrower than its collapse length: so a mesh off the solid in volume by more than
    // that length times the area left out, twice what closing can fill, has lost more than it closed, and the faces
    // count. The margin is for the rest of the boundary, whose faceting moves the volume a little too.
    std::vector<Topoid> closed;
    double leftOutArea = 0;
    for (std::uint32_t number = 1; number <= solid.count(kFaceDimension); ++number) {
        const Topoid face = makeTopoid(kFaceDimension, number);
        if (!faceAreas.contains(face)) {
            leftOutArea += solid.area(face, /*quickly=*/true);
            if (!filled.contains(face))
                closed.push_back(face);
        }
    }
    const double solidVolume = solid.roughVolume();
    fit.leftOutCount = !closed.empty() &&
                       std::abs(volume - solidVolume) > collapseLength(solid, collapseShare, longestSide) * leftOutArea;

    double solidArea = 0;
    double worstDifference = -1;
    for (std::uint32_t number = 1; number <= solid.count(kFaceDimension); ++number) {
        const Topoid face = makeTopoid(kFaceDimension, number);
        const bool leftOut = !faceAreas.contains(face);
        if (leftOut)
            fit.facesLeftOut.push_back(face);
        if (filled.contains(face) || (leftOut && !fit.leftOutCount))
            continue;
        const double own = solid.area(face, /*quickly=*/true);
        solidArea += own;
        const double meshed = leftOut ? 0.0 : faceAreas.at(face);
        if (std::abs(meshed - own) > worstDifference) {
            worstDifference = std::abs(meshed - own);
            fit.worstFace = face;
            fit.worstFaceError = own > 0 ? meshed / own - 1 : 0;
        }
    }
    fit.volumeError = volume / solidVolume - 1;
    fit.areaError = solidArea > 0 ? area / solidArea - 1 : 0;
    if (faceAreas.empty())
        fit.worstFace = 0;
    return fit;
}

bool fitsCurrentSolid(const ITSMesh& mesh) {
    constexpr double kPercent = 100.0;
    QelModelLayer* layer = theQel() ? theQel()->getModelLayer() : nullptr;
    const auto* solid = layer ? dynamic_cast<const SolidModel*>(layer->getRoot(false)) : nullptr;
    if (!solid)
        return true;
    const std::optional<std::string> share = readVariable("tsmesh defeaturePercent");
    const SolidFit fit =
        measureFit(mesh, *solid, collapseShare(share ? std::optional(leadingNumber(*share)) : std::nullopt));
    if (fit.isClose())
        return true;
    if (TSConsole* console = theQel()->getConsole())
        console->print("Mesh off the solid: volume %+.1f %%, area %+.1f %%; face %u differs most, by %+.1f %%\n",
                       kPercent * fit.volumeError, kPercent * fit.areaError, topoidNumber(fit.worstFace),
                       kPercent * fit.worstFaceError);
    if (QelHighlighter* highlighter = theQel()->getHighlighter(); highlighter && fit.worstFace != 0)
        highlighter->highlight(fit.worstFace, true);
    return false;
}

} // namespace tessara::host
