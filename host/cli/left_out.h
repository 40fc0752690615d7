#pragma once

// The faces, edges and vertices of a part that its mesh leaves out. The mesher closes what is narrower than the length
// under which it collapses boundary edges, and a defeature factor suppresses small features: such a face has no
// triangle, and its stresses are in no result. The program names each one, and refuses a support or a load on one,
// which the engine could not place.

#include "host/cli/study_project.h"
#include "host/model/solid_model.h"
#include "interfaces/collapse_share.h"
#include "interfaces/mesh.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessara::host {

/// What decides which features the mesher removes.
struct FeatureRemoval {
    std::optional<double> defeature;              ///< The factor, when the mesh is defeatured.
    double collapseShare = kDefaultCollapseShare; ///< Of the part's diagonal, as the mesher reads it.
    std::string defeatureKey; ///< Where the user gives the factor: "[mesh] defeature", "--defeature".

    /// From the request's factor and the text of the two system variables, each nothing when it is not set. A
    /// `tsmesh defeature` defeatures a mesh that is asked for without a factor.
    static FeatureRemoval read(std::optional<double> requested, const std::optional<std::string>& defeatureSetting,
                               const std::optional<std::string>& shareSetting, std::string defeatureKey);
};

struct LeftOut {
    std::vector<Topoid> faces; ///< On which no boundary triangle lies, ascending.
    std::set<Topoid> entities; ///< Those faces, and the edges and vertices on which no node lies.
    /// The walls of each cavity sealed inside the part that the mesh fills, as the mesher closed it whole.
    std::vector<std::vector<Topoid>> filledCavities;
    std::set<Topoid> filledCavityWalls; ///< All their faces.
};

LeftOut findLeftOut(const ITSMesh& mesh, const SolidModel& model);

/// "the length, at least 20.62 mm, under which it collapses boundary edges (tsmesh defeaturePercent 0.1 of the part's
/// diagonal)": what the mesher closes what is narrower than.
std::string collapseLengthText(const SolidModel& model, const FeatureRemoval& removal);

/// A line for each face that the mesh leaves out, "the mesh leaves out face 7 (cylinder, 62.83 mm^2): the mesher closes
/// it ...; its stresses are not in the results; lower tsmesh defeaturePercent to keep it", the results named only
/// `withResults`; and one for each cavity that the mesh fills, naming its walls.
std::vector<std::string> leftOutLines(const SolidModel& model, const LeftOut& leftOut, const FeatureRemoval& removal,
                                      bool withResults);

/// Why the first support or load on an entity that the mesh leaves out cannot be placed, naming it as the study does:
/// "load[1] (pressure) acts on face 7 ...". Nothing when every one is on the mesh.
std::optional<std::string> conditionLeftOut(const std::vector<PlacedCondition>& conditions, const LeftOut& leftOut,
                                            const SolidModel& model, const FeatureRemoval& removal);

} // namespace tessara::host
