/*
 * Holds one mesh's connectivity beside the host's borrowed coordinates and values, and makes
 * displays from them on request. initialise comes first, since it sizes the per-node and
 * per-element arrays; coordinates must be lent before selectDisplay accepts a kind, and values as
 * well for iso-surfaces. draw selects a display, which makes whatever it rests on, and hands the
 * work to it. Colours take a separate path: setColourScale fixes the ranges and rescale maps the
 * values into the array that coloured drawing reads.
 */
#include "postgfx/post_model.h"

#include "postgfx/cut_display.h"
#include "postgfx/exterior_faces.h"
#include "postgfx/feature_edges.h"
#include "postgfx/iso_surfaces.h"
#include "postgfx/probe_line.h"
#include "postgfx/section_display.h"
#include "postgfx/value_band.h"

#include <algorithm>

namespace tessara::postgfx {

PostModel::PostModel() : pickGrid_(*this) {}

// Defaulted here because the unique_ptr members need the complete display types, which the header
// only declares.
PostModel::~PostModel() = default;

int PostModel::initialise(std::int32_t elementKind, const ITSMesh& mesh) {
    const std::int32_t nodeCount = mesh_.read(mesh);
    // Every display indexes the node arrays through the element lists, so a list that leaves them is refused.
    for (std::int32_t e = 0; e < mesh_.elementCount(); ++e) {
        // faceNodes looks up entries of this list without a range check, so a short list has to be
        // refused here.
        const auto nodes = mesh_.elementNodes(e);
        if (elementKind == kPostElementTet10 && nodes.size() < static_cast<std::size_t>(kTet10NodeCount))
            return 0;
        if (std::ranges::any_of(nodes, [nodeCount](std::int32_t n) { return n < 0 || n >= nodeCount; }))
            return 0;
    }
    elementKind_ = elementKind;
    max_ = -1e50;
    // The minimum starts above the maximum, which marks a range that no value has entered yet.
    min_ = 1e50;
    scale_ = {0.0, 0.0, 0.0, 0.0};
    coordinates_ = nullptr;
    values_ = nullptr;
    const auto nodes = static_cast<std::size_t>(nodeCount);
    nodeVectors_.assign(3 * nodes, 0.0);
    scaled_.assign(nodes, 0.0);
    // Each element starts with an empty list; storeSubTriangleNormal gives it room when its first
    // normal arrives.
    subTriangleNormals_.assign(static_cast<std::size_t>(mesh_.elementCount()), {});
    bounds_ = {};
    return 1;
}

std::array<std::int32_t, kFaceNodeCount> PostModel::faceNodes(std::int32_t element, int face) const {
    const auto nodes = mesh_.elementNodes(element);
    std::array<std::int32_t, kFaceNodeCount> result{};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = nodes[static_cast<std::size_t>(kTetFaceNodes[static_cast<std::size_t>(face)][i])];
    return result;
}

// Only the pointer is kept, so the host's array must outlive its use here, until it is replaced or
// released. The scaled values follow new values only in rescale mode; otherwise they keep the
// earlier mapping until rescale runs.
void PostModel::setNodalValues(const double* values, std::int32_t mode) {
    values_ = values;
    if (mode == post_value_mode::kFindRange && values) {
        max_ = -1e150;
        min_ = 1e150;
        for (std::int32_t i = 0; i < nodeCount(); ++i) {
            max_ = std::max(max_, values[i]);
            min_ = std::min(min_, values[i]);
        }
    } else if (mode == post_value_mode::kRescale) {
        rescale();
    }
    if (isoSurfaces_)
        isoSurfaces_->setRebuildMode(mode);
}

void PostModel::setNodeCoordinates(const double* coordinates, std::int32_t force) {
    coordinates_ = coordinates;
    // The new pointer is in place even when the box is left alone. A forced call widens the old
    // box and does not restart it: with x from 0 to 10, new coordinates from 2 to 5 leave it at 0
    // to 10.
    if ((force == 0 && bounds_.computed) || !coordinates)
        return;
    for (std::int32_t i = 0; i < nodeCount(); ++i)
        for (std::size_t k = 0; k < 3; ++k) {
            const double c = coordinates[3 * static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(k)];
            bounds_.max[k] = std::max(bounds_.max[k], c);
            bounds_.min[k] = std::min(bounds_.min[k], c);
        }
    bounds_.computed = true;
}

int PostModel::getBounds(double& xMin, double& xMax, double& yMin, double& yMax, double& zMin, double& zMax) const {
    // The box outlives releaseCoordinates, but it is reported only while coordinates are lent.
    if (!coordinates_)
        return 0;
    xMin = bounds_.min[0];
    xMax = bounds_.max[0];
    yMin = bounds_.min[1];
    yMax = bounds_.max[1];
    zMin = bounds_.min[2];
    zMax = bounds_.max[2];
    return 1;
}

// Before any coordinates the limits 1e40 and -1e40 cancel out, so the centre is the origin.
Xyz PostModel::centre() const {
    return {(bounds_.min[0] + bounds_.max[0]) / 2, (bounds_.min[1] + bounds_.max[1]) / 2,
            (bounds_.min[2] + bounds_.max[2]) / 2};
}

void PostModel::setColourScale(std::int32_t scaleType, std::int32_t hostArgument, PostRenderer* renderer, double low,
                               double high, std::int32_t rescaleNow) {
    // A null renderer or an unknown scale type leaves the present scale wholly unchanged.
    if (!renderer || (scaleType != post_colour_scale::kTenSteps && scaleType != post_colour_scale::kFiveSteps))
        return;
    scale_.targetLow = 0.0;
    // Ten steps map the values onto 0 to 9, five steps onto 0 to 4.
    scale_.targetHigh = scaleType == post_colour_scale::kTenSteps ? 9.0 : 4.0;
    scale_.valueLow = low;
    scale_.valueHigh = high;
    renderer->setColourScale(scaleType, hostArgument);
    if (rescaleNow == 1)
        rescale();
}

int PostModel::rescale() {
    if (!values_)
        return 0;
    const double span = scale_.valueHigh - scale_.valueLow;
    for (std::size_t i = 0; i < scaled_.size(); ++i) {
        // An empty value range, which is also the state after initialise, would divide by zero;
        // each node gets the low target instead.
        if (span == 0.0) {
            scaled_[i] = scale_.targetLow;
            continue;
        }
        // On ten steps with values from 100 to 300, the value 200 gives 100 * 9 / 200 = 4.5, and
        // 400 gives 13.5, which is clamped to 9. No offset is added because the target range
        // starts at 0.
        const double s = (values_[i] - scale_.valueLow) * (scale_.targetHigh - scale_.targetLow) / span;
        scaled_[i] = std::clamp(s, scale_.targetLow, scale_.targetHigh);
    }
    return 1;
}

namespace {

// Normals lie face by face: the sub-triangles of face 0 come first, then those of face 1.
std::size_t subTriangleSlot(int face, int subTriangle) {
    return static_cast<std::size_t>(face) * kFaceSubTriangleCount + static_cast<std::size_t>(subTriangle);
}

} // namespace

Xyz PostModel::subTriangleNormal(std::int32_t element, int face, int subTriangle) const {
    const auto& normals = subTriangleNormals_[static_cast<std::size_t>(element)];
    if (normals.empty())
        return {};
    return normals[subTriangleSlot(face, subTriangle)];
}

void PostModel::storeSubTriangleNormal(std::int32_t element, int face, int subTriangle, const Xyz& normal) {
    auto& normals = subTriangleNormals_[static_cast<std::size_t>(element)];
    // The first normal makes room for the sub-triangles of all the element's faces, so those not
    // stored read as zero.
    if (normals.empty())
        normals.assign(std::size_t{kTetFaceCount} * kFaceSubTriangleCount, Xyz{});
    normals[subTriangleSlot(face, subTriangle)] = normal;
}

// A display that exists is kept, so current_ stays valid when other kinds are made. Exterior faces
// and feature edges are built at once; the other kinds are only constructed here.
void PostModel::makeDisplay(std::int32_t kind) {
    switch (kind) {
    case post_display::kExteriorFaces:
        if (!exterior_) {
            exterior_ = std::make_unique<ExteriorFaceDisplay>(*this);
            exterior_->build();
        }
        break;
    case post_display::kFeatureEdges:
        if (!featureEdges_) {
            featureEdges_ = std::make_unique<FeatureEdgeDisplay>(*this);
            featureEdges_->build();
        }
        break;
    case post_display::kCuts:
        if (!cuts_)
            cuts_ = std::make_unique<CutDisplay>(*this);
        break;
    case post_display::kSection:
        if (!section_)
            section_ = std::make_unique<SectionDisplay>(*this);
        break;
    case post_display::kIsoSurfaces:
        if (!isoSurfaces_)
            isoSurfaces_ = std::make_unique<IsoSurfaceDisplay>(*this);
        break;
    case post_display::kValueBand:
        if (!valueBand_)
            valueBand_ = std::make_unique<ValueBandDisplay>(*this);
        break;
    case post_display::kProbeLine:
        if (!probeLine_)
            probeLine_ = std::make_unique<ProbeLineDisplay>(*this);
        break;
    default:
        break;
    }
}

int PostModel::selectDisplay(std::int32_t kind) {
    // The range test relies on the kinds being consecutive numbers from exterior faces to probe
    // line.
    if (!coordinates_ || kind < post_display::kExteriorFaces || kind > post_display::kProbeLine)
        return 0;
    if (kind == post_display::kIsoSurfaces && !values_)
        return 0;
    // What each display rests on is made before it.
    switch (kind) {
    case post_display::kFeatureEdges:
        makeDisplay(post_display::kExteriorFaces);
        break;
    case post_display::kCuts:
        // The exterior faces go first, because the feature edges are built as soon as they are
        // made and rest on them.
        makeDisplay(post_display::kExteriorFaces);
        makeDisplay(post_display::kFeatureEdges);
        break;
    case post_display::kSection:
    case post_display::kValueBand:
        makeDisplay(post_display::kExteriorFaces);
        break;
    default:
        break;
    }
    makeDisplay(kind);
    // The caps of the cuts are drawn with the exterior faces.
    current_ = display(kind == post_display::kCuts ? post_display::kExteriorFaces : kind);
    return 1;
}

// This only looks up: a kind that has not been made yet gives null.
PostDisplay* PostModel::display(std::int32_t kind) const {
    switch (kind) {
    case post_display::kExteriorFaces:
        return exterior_.get();
    case post_display::kFeatureEdges:
        return featureEdges_.get();
    case post_display::kCuts:
        return cuts_.get();
    case post_display::kSection:
        return section_.get();
    case post_display::kIsoSurfaces:
        return isoSurfaces_.get();
    case post_display::kValueBand:
        return valueBand_.get();
    case post_display::kProbeLine:
        return probeLine_.get();
    default:
        return nullptr;
    }
}

void PostModel::draw(PostRenderer* renderer, std::int32_t kind, std::int32_t mode, const double* offset) {
    // A refused kind leaves current_ as it was, so the display selected before, if any, is the one
    // drawn.
    selectDisplay(kind);
    if (current_ && renderer && coordinates_)
        current_->drawDisplay(*renderer, mode, offset);
}

std::int32_t PostModel::currentDisplayKind() const {
    return current_ ? current_->kind() : -1;
}

} // namespace tessara::postgfx
