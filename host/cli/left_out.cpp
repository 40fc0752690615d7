/*
 * Finds which faces, edges and vertices of a part its mesh does not represent, and words that for
 * the user. `FeatureRemoval::read` gathers the settings that may have removed them, and
 * `findLeftOut` compares mesh and part. From both results, `leftOutLines` makes the warnings and
 * `conditionLeftOut` the error for a load or support that has lost its place.
 */
#include "host/cli/left_out.h"

#include "host/cli/entity_text.h"
#include "host/objects/solid_fit.h"
#include "interfaces/database_access.h"

#include <algorithm>
#include <sstream>

namespace tessara::host {

namespace {

constexpr int kDigits = 4;

std::string numberText(double number) {
    std::ostringstream text;
    text.precision(kDigits);
    text << number;
    return text.str();
}

/// "face 7 (cylinder, 62.83 mm^2)"; an edge or a vertex as errors name it.
std::string leftOutText(const SolidModel& model, Topoid entity) {
    if (topoidDimension(entity) != kFaceDimension)
        return entityText(model, entity);
    return "face " + std::to_string(topoidNumber(entity)) + " (" + std::string(model.describe(entity).kind) + ", " +
           numberText(model.area(entity, /*quickly=*/true)) + " mm^2)";
}

/// How the entity came to be left out, and what keeps it.
struct Cause {
    // Both texts are set into longer sentences, `why` after a colon and `advice` after a
    // semicolon, so they take no capital or full stop.
    std::string why;
    std::string advice;
};

// Without a defeature factor, collapse is the one cause given. With one, either may have removed
// the entity, so the text names both and the advice covers both settings.
Cause causeOf(const SolidModel& model, const FeatureRemoval& removal) {
    const std::string collapse = "the mesher closes it as narrower than " + collapseLengthText(model, removal);
    if (!removal.defeature)
        return {collapse, "lower tsmesh defeaturePercent to keep it"};
    return {"the defeature factor " + numberText(*removal.defeature) + " suppresses it as a small feature, or " +
                collapse,
            "raise " + removal.defeatureKey + " or leave it out, or lower tsmesh defeaturePercent, to keep it"};
}

} // namespace

// A share of 0.001 on a part of size 200 gives "at least 0.2 mm".
std::string collapseLengthText(const SolidModel& model, const FeatureRemoval& removal) {
    // The mesher takes 2 % of the mean length of the boundary's edges where that is more.
    return "the length, at least " + numberText(removal.collapseShare * model.size()) +
           " mm, under which it collapses boundary edges (tsmesh defeaturePercent " +
           numberText(removal.collapseShare) + " of the part's diagonal)";
}

// A requested factor wins over the stored setting. An absent or empty setting counts as not given,
// leaving `defeature` empty and `collapseShare` at its default.
FeatureRemoval FeatureRemoval::read(std::optional<double> requested, const std::optional<std::string>& defeatureSetting,
                                    const std::optional<std::string>& shareSetting, std::string defeatureKey) {
    FeatureRemoval removal{.defeature = requested, .defeatureKey = std::move(defeatureKey)};
    if (!removal.defeature && defeatureSetting && !defeatureSetting->empty())
        removal.defeature = leadingNumber(*defeatureSetting);
    if (shareSetting && !shareSetting->empty())
        removal.collapseShare = tessara::collapseShare(leadingNumber(*shareSetting));
    return removal;
}

// Faces are judged by the fit of the mesh to the part, edges and vertices by whether any node
// names them.
LeftOut findLeftOut(const ITSMesh& mesh, const SolidModel& model) {
    LeftOut leftOut;
    const SolidFit fit = measureFit(mesh, model);
    leftOut.faces = fit.facesLeftOut;
    leftOut.filledCavities = fit.filledCavities;
    for (const std::vector<Topoid>& cavity : fit.filledCavities)
        leftOut.filledCavityWalls.insert(cavity.begin(), cavity.end());
    leftOut.entities.insert(leftOut.faces.begin(), leftOut.faces.end());
    std::set<Topoid> named;
    // A node may name several entities, so all of its names are collected. Nodes count from 0,
    // entity numbers from 1.
    for (std::int32_t node = 0; node < mesh.getNodeCount(); ++node)
        for (const Topoid entity : mesh.getNode(node).getTopoids())
            named.insert(entity);
    for (const int dimension : {kVertexDimension, kEdgeDimension})
        for (std::uint32_t number = 1; number <= model.count(dimension); ++number)
            if (const Topoid entity = makeTopoid(dimension, number); !named.contains(entity))
                leftOut.entities.insert(entity);
    return leftOut;
}

std::vector<std::string> leftOutLines(const SolidModel& model, const LeftOut& leftOut, const FeatureRemoval& removal,
                                      bool withResults) {
    // The cause depends on the settings and the part, not on the entity, so one tail serves all
    // lines.
    const Cause cause = causeOf(model, removal);
    const std::string tail =
        ": " + cause.why + "; " + (withResults ? "its stresses are not in the results; " : "") + cause.advice;
    std::vector<std::string> lines;
    for (const Topoid face : leftOut.faces)
        if (!leftOut.filledCavityWalls.contains(face))
            lines.push_back("the mesh leaves out " + leftOutText(model, face) + tail);
    for (const std::vector<Topoid>& cavity : leftOut.filledCavities) {
        std::string walls;
        for (const Topoid face : cavity)
            walls += (walls.empty() ? "" : ", ") + leftOutText(model, face);
        std::string line = "the mesh fills with material a cavity sealed inside the part, and leaves out its walls ";
        line += walls;
        line += tail;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Reports the first match in the order of the conditions and of their entities, and nothing when
// every condition keeps its place. Testing `entities` rather than `faces` also catches conditions
// on edges and vertices.
std::optional<std::string> conditionLeftOut(const std::vector<PlacedCondition>& conditions, const LeftOut& leftOut,
                                            const SolidModel& model, const FeatureRemoval& removal) {
    for (const PlacedCondition& placed : conditions)
        for (const Topoid entity : placed.entities)
            if (leftOut.entities.contains(entity)) {
                const Cause cause = causeOf(model, removal);
                return conditionName(*placed.condition) + " acts on " + leftOutText(model, entity) +
                       ", which the mesh leaves out: " + cause.why + "; the " +
                       (placed.condition->isSupport ? "support" : "load") + " cannot be placed on the mesh; " +
                       cause.advice;
            }
    return std::nullopt;
}

} // namespace tessara::host
