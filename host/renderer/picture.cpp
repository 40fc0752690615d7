#include "host/renderer/picture.h"

#include "host/renderer/legend.h"
#include "host/renderer/software_renderer.h"
#include "host/renderer/vector_math.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace tessara::host {
namespace {

/// Any direction across the normal; the display models measure their planes' frames from it.
Xyz referenceAcross(const Xyz& normal) {
    int least = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (std::abs(normal[axis]) < std::abs(normal[least]))
            least = axis;
    Xyz axis{};
    axis[least] = 1.0;
    return axis;
}

/// The model borrows the coordinates and values only while the picture is drawn.
class ModelLoan {
public:
    ModelLoan(ITSPostModel& model, const std::vector<double>& coordinates, std::span<const double> values)
        : model_(model) {
        model_.setNodeCoordinates(coordinates.data(), 1);
        model_.setNodalValues(values.data(), post_value_mode::kFindRange);
    }
    ModelLoan(const ModelLoan&) = delete;
    ModelLoan& operator=(const ModelLoan&) = delete;
    ~ModelLoan() {
        model_.releaseValues();
        model_.releaseCoordinates();
    }

private:
    ITSPostModel& model_;
};

struct Scene {
    ITSPostModel& model;
    SoftwareRenderer& renderer;
    const PictureView& view;
    Rgb bandColour;

    void drawEdges() const { model.draw(&renderer, post_display::kFeatureEdges, post_draw_mode::kPolygons, nullptr); }

    /// Draws the section of the plane in colour; false when the plane misses the part.
    bool drawSection() const {
        const Xyz reference = referenceAcross(view.normal);
        model.setSectionPlane(view.point, view.normal, reference);
        model.setSectionOffset(0.0);
        const std::size_t before = renderer.triangleCount();
        model.draw(&renderer, post_display::kSection, post_draw_mode::kColoured, nullptr);
        return renderer.triangleCount() > before;
    }

    /// What the picture says besides the legend.
    std::string draw() const {
        std::string remark;
        switch (view.display) {
        case PictureDisplay::Faces:
            model.draw(&renderer, post_display::kExteriorFaces, post_draw_mode::kColoured, nullptr);
            break;
        case PictureDisplay::Cut:
            // The cut's cap is not coloured by the faces: the section in the same plane, drawn first, colours it.
            if (drawSection()) {
                model.addCut(view.point, view.normal, referenceAcross(view.normal));
                model.draw(&renderer, post_display::kExteriorFaces, post_draw_mode::kColoured, nullptr);
            } else {
                remark = "The plane misses the part.";
            }
            break;
        case PictureDisplay::Section:
            if (!drawSection())
                remark = "The plane misses the part.";
            break;
        case PictureDisplay::Band: {
            renderer.setSurfaceColour(bandColour);
            model.setValueBand(view.low, view.high);
            const std::size_t before = renderer.triangleCount();
            model.draw(&renderer, post_display::kValueBand, post_draw_mode::kTriangles, nullptr);
            if (renderer.triangleCount() == before)
                remark = "Nothing of the part lies in the band.";
            break;
        }
        }
        drawEdges();
        return remark;
    }
};

/// A spread this small beside the values' size is round-off: drawn as bands it would only show noise.
constexpr double kRoundOff = 1e-9;

bool isConstant(const PicturedResult& result) {
    const double size = std::max(std::abs(result.minimum), std::abs(result.maximum));
    return !(result.maximum - result.minimum > kRoundOff * size);
}

/// The colour of the scale's band in which the middle of the band lies.
Rgb bandColourOf(const ColourScale& scale, const PicturedResult& result, const PictureView& view) {
    const double span = result.maximum - result.minimum;
    const double middle = span > 0 ? (0.5 * (view.low + view.high) - result.minimum) / span : 0.0;
    return scale.colourOf(middle * scale.span());
}

/// Of the three-quarter views from the front or the back, the right or the left, above or below, the one that sees
/// the plane best: a cut's cap faces the viewer, and a section is seen as nearly face-on as these views allow. The
/// usual view wins a tie, and serves the other displays.
Xyz viewDirection(const PictureView& view) {
    if (view.display != PictureDisplay::Cut && view.display != PictureDisplay::Section)
        return kThreeQuarterView;
    const Xyz normal = normalised(view.normal);
    Xyz best = kThreeQuarterView;
    double bestScore = -2.0;
    for (int flips = 0; flips < 8; ++flips) { // the views from above first
        Xyz direction = kThreeQuarterView;
        for (int axis = 0; axis < 3; ++axis)
            if (flips & (1 << axis))
                direction[axis] = -direction[axis];
        const double along = dot(normalised(direction), normal);
        const double score = view.display == PictureDisplay::Cut ? along : std::abs(along);
        if (score > bestScore + 1e-9)
            best = direction, bestScore = score;
    }
    return best;
}

/// The points the view is fitted to: the whole part, or what a cut leaves of it, with the points where the plane
/// crosses the elements' edges, which bound the cap. A cut that leaves nothing frames the whole part.
std::vector<Xyz> framedPoints(const ITSMesh& mesh, const std::vector<Xyz>& nodes, const PictureView& view) {
    if (view.display != PictureDisplay::Cut)
        return nodes;
    const auto height = [&](const Xyz& p) { return dot(p - view.point, view.normal); };
    std::vector<Xyz> kept;
    for (const Xyz& p : nodes)
        if (height(p) <= 0)
            kept.push_back(p);
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        const auto indices = mesh.getElementNodes(element);
        if (indices.size() < static_cast<std::size_t>(kTet10NodeCount))
            continue;
        for (int edge = 0; edge < 6; ++edge) {
            const std::int32_t middle = indices[kTetCornerCount + edge];
            for (const int corner : kTet10EdgeCorners[edge]) { // each half of the edge, through its middle node
                const Xyz& a = nodes[indices[corner]];
                const Xyz& b = nodes[middle];
                const double ha = height(a), hb = height(b);
                if ((ha < 0) != (hb < 0) && ha != hb)
                    kept.push_back(a + (ha / (ha - hb)) * (b - a));
            }
        }
    }
    return kept.empty() ? nodes : kept;
}

void checkRequest(const ITSMesh& mesh, const PicturedResult& result, const PictureView& view) {
    if (mesh.getNodeCount() < 1 || mesh.getElementCount() < 1)
        throw std::runtime_error("cannot draw " + result.name + ": the mesh is empty");
    if (result.values.size() != static_cast<std::size_t>(mesh.getNodeCount()))
        throw std::runtime_error("cannot draw " + result.name + ": it has " + std::to_string(result.values.size()) +
                                 " values for " + std::to_string(mesh.getNodeCount()) + " nodes");
    const bool hasPlane = view.display == PictureDisplay::Cut || view.display == PictureDisplay::Section;
    if (hasPlane && !(length(view.normal) > 0))
        throw std::runtime_error("cannot draw " + result.name + ": the plane's normal is zero");
    if (view.display == PictureDisplay::Band && !(view.low <= view.high))
        throw std::runtime_error("cannot draw " + result.name + ": the band's low end lies above its high end");
}

} // namespace

std::string drawPicture(const ITSMesh& mesh, const PicturedResult& result, const PictureView& view) {
    checkRequest(mesh, result, view);
    const auto nodeCount = static_cast<std::size_t>(mesh.getNodeCount());
    std::vector<Xyz> points(nodeCount);
    std::vector<double> coordinates(3 * nodeCount);
    for (std::size_t node = 0; node < nodeCount; ++node) {
        points[node] = mesh.getNodeCoordinates(static_cast<std::int32_t>(node));
        std::copy(points[node].begin(), points[node].end(), coordinates.begin() + 3 * node);
    }

    const auto server = createInstance<ITSPostGfxServer>(CLSID_PostGfxServer);
    const auto model = queryInterface<ITSPostModel>(server.get());
    if (!model)
        throw std::runtime_error("cannot draw " + result.name + ": the display-model server is not to be had");
    // The model only reads the mesh, through operations that are all const.
    if (!model->createModel(kPostElementTet10, const_cast<ITSMesh*>(&mesh)))
        throw std::runtime_error("cannot draw " + result.name + ": the display model would not take the mesh");

    SoftwareRenderer renderer(View::threeQuarter(framedPoints(mesh, points, view), kPartFrameWidth, kPartFrameHeight,
                                                 kFrameMargin, viewDirection(view)));
    Legend legend{result.name, result.unit, result.note, result.minimum, result.maximum, {}, {}, {}};
    {
        const ModelLoan loan(*model, coordinates, result.values);
        // A constant field has no range to spread over the scale: the model gives every node the lowest band, drawn in
        // the colour that marks neither a high stress nor a low safety factor.
        const bool constant = isConstant(result);
        const bool reversed = result.lowIsCritical && !constant;
        model->setColourScale(post_colour_scale::kTenSteps, reversed ? kReversedColourScale : 0, &renderer,
                              result.minimum, constant ? result.minimum : result.maximum, 1);
        legend.scale = renderer.colourScale();
        const Rgb bandColour = bandColourOf(legend.scale, result, view);
        if (view.display == PictureDisplay::Band) {
            legend.band = Legend::Band{view.low, view.high, bandColour};
        } else if (constant) {
            const double value = 0.5 * (result.minimum + result.maximum);
            legend.band = Legend::Band{value, value, legend.scale.colourOf(0.0)};
        }
        legend.remark = Scene{*model, renderer, view, bandColour}.draw();
    }
    return encodePicture(renderer.render(), legend);
}

} // namespace tessara::host
