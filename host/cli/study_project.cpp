#include "host/cli/study_project.h"

#include "host/cli/errors.h"
#include "host/cli/part_facts.h"
#include "host/cli/part_read.h"
#include "host/cli/study_units.h"
#include "host/model/model_error.h"
#include "host/model/model_layer.h"
#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/material.h"
#include "interfaces/result.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iomanip>
#include <map>
#include <ranges>
#include <set>
#include <sstream>
#include <string_view>

namespace tessara::host {
namespace {

namespace fs = std::filesystem;

// The program's own records in the database, which the engine keeps and does not read.
constexpr const char* kFingerprintVariable = "tessara study";
constexpr const char* kIdsVariable = "tessara project";
constexpr const char* kConditionsVariable = "tessara conditions";

// ---------------------------------------------------------------------------------------------------------------------
// Finding the entities

/// A number as a message gives it: four digits are enough to tell a slip from a rounding.
std::string shortNumber(double value) {
    std::ostringstream text;
    text << std::setprecision(4) << value;
    return text.str();
}

/// A number as a user would copy it back into a study: nine digits keep a direction well within what a support's
/// check asks of it.
std::string fullNumber(double value) {
    std::ostringstream text;
    text << std::setprecision(9) << value;
    return text.str();
}

std::string entityText(Topoid entity) {
    return entityWord(EntityKind(topoidDimension(entity))) + " " + std::to_string(topoidNumber(entity));
}

/// Parts of directions and motions below this share of their size are rounding, not a push or a hold.
constexpr double kRounding = 1e-9;

/// A held direction that has a smaller part than this along the axes that a displacement leaves free counts as held
/// by those it gives, as the mesher counts a direction within this sine of those held as held already: the node could
/// meet both only by moving some ten thousand times as far along the free axes.
constexpr double kHeldAlreadySine = 1e-4;

/// A displacement beside a sliding support may move a node along what the support holds by this share of its size,
/// and no more: a direction along a turned face given to three or four digits leaves that much, where the support's
/// hold then wins and the answer moves by no more than that share. A larger part is meant, and would be overridden.
constexpr double kGivenRounding = 1e-4;

/// A point may stand off the entity it means by this share of the part's size, and no more: a slip of a digit
/// would otherwise pick another entity without a word.
constexpr double kPointReach = 0.01;

Topoid findEntity(const EntityChoice& choice, EntityKind kind, const SolidModel& model, const StudyUnits& units) {
    const int dimension = int(kind);
    if (const auto* point = std::get_if<Xyz>(&choice.numberOrPoint)) {
        const Xyz inDrawing = units.toDrawing(*point);
        const std::string pointText = "the point [" + shortNumber((*point)[0]) + ", " + shortNumber((*point)[1]) +
                                      ", " + shortNumber((*point)[2]) + "]";
        if (model.count(dimension) == 0)
            throw BadInput(choice.place.problem(pointText + " names no " + entityWord(kind) + ": the part has none"));
        const std::vector<Topoid> nearestOnes = model.nearestAll(dimension, inDrawing);
        const Topoid nearest = nearestOnes.front();
        const double distance = model.distance(nearest, inDrawing);
        // So far off that its distance overflows, where every entity is as far and none is the nearest.
        if (!std::isfinite(distance))
            throw BadInput(choice.place.problem(pointText + " lies further from the part than a distance can be " +
                                                "measured; give a point on the " + entityWord(kind) +
                                                " it means, or its number"));
        if (const double reach = kPointReach * model.size(); distance > reach) {
            const double toStudy = units.lengthFactorFromDrawing();
            const std::string unit = units.label(Quantity::Length);
            throw BadInput(choice.place.problem(
                pointText + " is " + shortNumber(distance * toStudy) + " " + unit + " from the nearest " +
                entityWord(kind) + ", " + entityWord(kind) + " " + std::to_string(topoidNumber(nearest)) +
                "; a point must lie within " + shortNumber(reach * toStudy) + " " + unit +
                " (1 % of the part's size) of the " + entityWord(kind) + " it means; see 'tessara info'"));
        }
        // On an edge two faces are as near as each other, and taking the lower numbered could hold or load the other
        // one than the user means.
        if (nearestOnes.size() > 1) {
            std::string names;
            for (std::size_t i = 0; i < nearestOnes.size(); ++i)
                names += (i == 0 ? "" : i + 1 == nearestOnes.size() ? " and " : ", ") + entityText(nearestOnes[i]);
            throw BadInput(choice.place.problem(pointText + " is equally near " + names +
                                                ", on what they share, so it names none of them; give a point inside "
                                                "the one you mean, or its number"));
        }
        return nearest;
    }
    const std::uint32_t number = std::get<std::uint32_t>(choice.numberOrPoint);
    if (number > model.count(dimension))
        throw BadInput(choice.place.problem("no " + entityWord(kind) + " " + std::to_string(number) +
                                            "; the part has " + std::to_string(model.count(dimension)) +
                                            "; see 'tessara info'"));
    return makeTopoid(dimension, number);
}

void checkShape(const Condition& condition, const EntityChoice& choice, Topoid entity, PartFacts& part) {
    const bool isCylinder = part.kind(entity) == "cylinder";
    // A bearing load spreads over the whole round of the hole.
    if (condition.shape == FaceShape::Any || (condition.shape == FaceShape::Cylinder && isCylinder) ||
        (condition.shape == FaceShape::RoundHole && isCylinder && part.isRoundHole(entity)))
        return;
    const std::string what =
        condition.shape == FaceShape::RoundHole ? "the face of a full round hole" : "a cylindrical face";
    const std::string kind = !isCylinder ? "a " + std::string(part.kind(entity))
                             : part.model().getEntity(entity)->closure() == Closure::FullCylinder
                                 ? "the outside of a cylinder"
                                 : "part of a cylinder";
    throw BadInput(choice.place.problem("face " + std::to_string(topoidNumber(entity)) + " is " + kind + "; a " +
                                        condition.type + " " + (condition.isSupport ? "support" : "load") + " needs " +
                                        what));
}

// ---------------------------------------------------------------------------------------------------------------------
// Conditions that cancel or override each other

/// How a condition acts on the motion of its entities.
enum class Hold { None, Fixed, Partly, Prescribed };

Hold holdOf(const Condition& condition) {
    if (condition.isSupport)
        return condition.type == "fixed" ? Hold::Fixed : Hold::Partly;
    return condition.type == "displacement" ? Hold::Prescribed : Hold::None;
}

/// Directions that span what a condition holds, or where a load pushes, at the nodes of an entity.
using Directions = std::vector<Xyz>;

Directions everyDirection() {
    return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
}

Xyz cross(const Xyz& a, const Xyz& b) {
    return Xyz{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

/// Two directions across `axis`: with it they make a frame.
Directions acrossAxis(const Xyz& axis) {
    const Xyz other = std::abs(axis[0]) < 0.9 ? Xyz{1, 0, 0} : Xyz{0, 1, 0};
    const Xyz first = cross(axis, other);
    return {first, cross(axis, first)};
}

/// The normals of a face at the nodes of `on`, the face itself or an edge or vertex of it: the one normal of a
/// plane, those across a cylinder's axis, and any direction on other surfaces. At a vertex the face has one normal,
/// and so has a cylinder along a straight edge, which runs along its axis.
Directions normalsOf(PartFacts& part, Topoid face, Topoid on) {
    if (topoidDimension(on) == kVertexDimension ||
        (topoidDimension(on) == kEdgeDimension && part.kind(on) == "line" && part.kind(face) == "cylinder"))
        return {part.outwardNormal(face, on)};
    const std::string_view kind = part.kind(face);
    if (kind == "plane")
        return {part.outwardNormal(face, face)};
    if (const auto* cylinder = part.model().getEntity(face)->dataAs<QelCylinderData>(); kind == "cylinder" && cylinder)
        return acrossAxis(cylinder->axis());
    return everyDirection();
}

/// What a support or a displacement on `outer` holds at the nodes of `inner`, which lies on it.
Directions heldBy(const Condition& condition, PartFacts& part, Topoid inner, Topoid outer) {
    if (condition.type == "displacement") {
        Directions held;
        for (std::size_t axis = 0; axis < 3; ++axis)
            if ((condition.displacement.flags >> axis) & 1U)
                held.push_back(everyDirection()[axis]);
        return held;
    }
    if (condition.type == "frictionless")
        return normalsOf(part, outer, inner);
    // A cylinder's normals point to its axis: a radial or pin support holds its nodes along them, a radial_axial one
    // along its axis as well. At a vertex that is one direction, along a face or a rim every one across the axis.
    if (const auto* cylinder = part.model().getEntity(outer)->dataAs<QelCylinderData>();
        cylinder && (condition.type == "radial" || condition.type == "pin" || condition.type == "radial_axial")) {
        Directions held = normalsOf(part, outer, inner);
        if (condition.type == "radial_axial")
            held.push_back(cylinder->axis());
        return held;
    }
    return everyDirection();
}

/// A bearing load whose cosine with the axis of its hole is greater than this lies along the axis for the mesher, which
/// pulls the whole face with it as it stands.
constexpr double kAxialCosine = 0.99999;

/// The axis of a cylindrical face, of length 1; nothing for another face, or an axis of no length.
std::optional<Xyz> unitAxisOf(const PartFacts& part, Topoid entity) {
    const auto* cylinder = part.model().getEntity(entity)->dataAs<QelCylinderData>();
    if (!cylinder)
        return std::nullopt;
    const Xyz axis = cylinder->axis();
    const double length = std::hypot(axis[0], axis[1], axis[2]);
    if (length == 0.0)
        return std::nullopt;
    return Xyz{axis[0] / length, axis[1] / length, axis[2] / length};
}

double dot(const Xyz& a, const Xyz& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

bool liesAlong(const Xyz& force, const Xyz& unit) {
    return std::abs(dot(force, unit)) > kAxialCosine * std::hypot(force[0], force[1], force[2]);
}

/// Where a bearing load pushes the nodes of its hole. The mesher spreads the part across the axis over the half of the
/// hole that faces it, each node pushed along that part alone, and the part along the axis over the whole face; a load
/// that lies along the axis but for rounding is pushed as it stands.
Directions bearingPushOf(const Condition& load, const PartFacts& part, Topoid entity) {
    const Xyz& force = load.vector;
    if (part.model().getEntity(entity)->dataAs<QelCylinderData>() == nullptr)
        return {force};
    const std::optional<Xyz> unit = unitAxisOf(part, entity);
    if (!unit || std::hypot(force[0], force[1], force[2]) == 0.0)
        return {};
    if (liesAlong(force, *unit))
        return {force};
    const double along = dot(force, *unit);
    Directions pushes{Xyz{force[0] - (*unit)[0] * along, force[1] - (*unit)[1] * along, force[2] - (*unit)[2] * along}};
    if (along != 0.0)
        pushes.push_back(*unit);
    return pushes;
}

/// Where a force, a pressure, a moment or a bearing load pushes the nodes of its entity; nothing for other loads.
Directions pushOf(const Condition& load, PartFacts& part, Topoid entity) {
    if (load.type == "force")
        return {load.vector};
    if (load.type == "bearing")
        return bearingPushOf(load, part, entity);
    if (load.type == "pressure")
        return normalsOf(part, entity, entity);
    if (load.type == "moment") {
        // A moment pushes each node along the moment times the node's offset from the middle: on a plane the
        // offsets lie in the plane, elsewhere they may point anywhere.
        const bool plane = topoidDimension(entity) == kFaceDimension && part.kind(entity) == "plane";
        const Directions offsets = plane ? acrossAxis(normalsOf(part, entity, entity).front()) : everyDirection();
        Directions pushes;
        for (const Xyz& offset : offsets)
            pushes.push_back(cross(load.vector, offset));
        return pushes;
    }
    return {};
}

/// Whether a moment on a face that goes all the way round a cylinder turns it about its axis alone. The solver's
/// traction is the twist times the offset from the face's centroid; on a whole round the centroid lies on the axis
/// and the axis is a principal one, so that the traction runs along the circles, across every normal of the face.
bool twistsAboutAxis(const Condition& load, const SolidModel& model, Topoid entity) {
    if (load.type != "moment" || topoidDimension(entity) != kFaceDimension)
        return false;
    const QelEntity& face = *model.getEntity(entity);
    const auto* cylinder = face.dataAs<QelCylinderData>();
    if (!cylinder || face.closure() != Closure::FullCylinder)
        return false;
    const Xyz axis = cylinder->axis(), across = cross(load.vector, axis);
    return std::hypot(across[0], across[1], across[2]) <=
           kRounding * std::hypot(load.vector[0], load.vector[1], load.vector[2]) *
               std::hypot(axis[0], axis[1], axis[2]);
}

/// Whether some direction of the one has a part along some direction of the other that is more than rounding.
bool overlaps(const Directions& these, const Directions& those) {
    for (const Xyz& a : these)
        for (const Xyz& b : those) {
            const double along = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
            if (std::abs(along) > kRounding * std::hypot(a[0], a[1], a[2]) * std::hypot(b[0], b[1], b[2]))
                return true;
        }
    return false;
}

/// Whether some motion of the nodes of `shared` gives them what the displacement prescribes and yet keeps them still
/// along each held direction: the held directions fix the free axes by elimination, and what is left must be 0.
bool canHoldAndDisplace(const FlaggedVector& displacement, const Directions& held) {
    Xyz given{};
    double size = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis)
        if (((displacement.flags >> axis) & 1U) != 0) {
            given.at(axis) = displacement.values.at(axis);
            size = std::max(size, std::abs(given.at(axis)));
        }
    if (size == 0.0)
        return true;
    // Each row: a held direction's parts along the free axes, and how far the prescribed motion moves along it.
    std::vector<std::array<double, 4>> rows;
    for (const Xyz& direction : held) {
        const double length = std::hypot(direction[0], direction[1], direction[2]);
        std::array<double, 4> row{};
        for (std::size_t axis = 0; axis < 3; ++axis)
            if (((displacement.flags >> axis) & 1U) == 0)
                row.at(axis) = direction.at(axis) / length;
            else
                row[3] += direction.at(axis) / length * given.at(axis);
        rows.push_back(row);
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto pivot = std::ranges::max_element(
            rows, [axis](const auto& a, const auto& b) { return std::abs(a.at(axis)) < std::abs(b.at(axis)); });
        if (pivot == rows.end() || std::abs(pivot->at(axis)) <= kHeldAlreadySine)
            continue;
        const std::array<double, 4> chosen = *pivot;
        rows.erase(pivot);
        for (std::array<double, 4>& row : rows) {
            const double factor = row.at(axis) / chosen.at(axis);
            for (std::size_t column = 0; column < row.size(); ++column)
                row.at(column) -= factor * chosen.at(column);
        }
    }
    return std::ranges::all_of(rows, [&](const auto& row) { return std::abs(row[3]) <= kGivenRounding * size; });
}

/// What a frictionless, radial or pin support on `face` holds at the nodes of `on`, which lies on it, in words.
std::string heldText(const Condition& support, PartFacts& part, Topoid on, Topoid face) {
    const bool radial = support.type != "frictionless";
    const std::string axial = support.type == "radial_axial" ? " and its axis" : "";
    if (const Directions normals = normalsOf(part, face, on); normals.size() == 1) {
        const Xyz& normal = normals.front();
        const double length = std::hypot(normal[0], normal[1], normal[2]);
        // As a unit vector, with no rounding and no negative zero.
        const auto component = [&](int axis) {
            const double share = normal.at(axis) / length;
            return fullNumber(std::abs(share) <= kRounding ? 0.0 : share);
        };
        return std::string(radial ? "the radius" : "the normal") + " of " + entityText(face) + ", (" + component(0) +
               ", " + component(1) + ", " + component(2) + ")" + axial;
    }
    if (!radial && part.kind(face) != "cylinder")
        return "every direction, on a face that is neither a plane nor a cylinder";
    return std::string(radial ? "the radii" : "the normals") + " of " + entityText(face) + ", across its axis" + axial;
}

/// Why two conditions cannot both stand, with `inner` on `outer` or on its boundary; nothing when they can.
std::optional<std::string> conflict(const Condition& on, Topoid inner, const Condition& around, Topoid outer,
                                    PartFacts& part) {
    const Hold innerHold = holdOf(on), outerHold = holdOf(around);
    const std::string where = inner == outer ? entityText(inner) : entityText(inner) + " of " + entityText(outer);
    const std::string both = conditionName(around) + " and " + conditionName(on);
    // A displacement along every axis holds as a fixed support does.
    constexpr std::uint8_t kEveryAxis = 0b111;
    const bool holdsWholly =
        outerHold == Hold::Fixed || (outerHold == Hold::Prescribed && around.displacement.flags == kEveryAxis);
    if (innerHold == Hold::None && holdsWholly)
        return conditionName(on) + " acts on " + where + ", which " + conditionName(around) +
               " holds, so the load would move nothing; remove one of them";
    // What a partial hold takes up of a load never reaches the part.
    // Frictionless, radial and pin supports hold a round only along its normals and its axis.
    const bool turnsFreely =
        inner == outer && around.type != "displacement" && twistsAboutAxis(on, part.model(), inner);
    if (innerHold == Hold::None && outerHold != Hold::None && !turnsFreely &&
        overlaps(pushOf(on, part, inner), heldBy(around, part, inner, outer))) {
        if (on.type == "pressure")
            return conditionName(on) + " pushes on " + where + " along its normal, which " + conditionName(around) +
                   " holds, so the pressure would move nothing; remove one of them";
        const std::string what = on.type == "moment" ? "moment" : on.type == "bearing" ? "bearing load" : "force";
        return conditionName(on) + " pushes " + where + " along a direction that " + conditionName(around) +
               " holds, so that part of the " + what + " would move nothing; remove one of them, or give the " + what +
               " across what is held";
    }
    // A displacement stands beside a sliding support wherever some motion gives what it prescribes and keeps still
    // what the support holds, as it does beside one on a neighbour; the node then keeps both holds.
    if ((innerHold == Hold::Prescribed && outerHold == Hold::Partly) ||
        (innerHold == Hold::Partly && outerHold == Hold::Prescribed)) {
        const Condition& support = innerHold == Hold::Partly ? on : around;
        const Condition& moved = innerHold == Hold::Prescribed ? on : around;
        if (canHoldAndDisplace(moved.displacement, heldBy(support, part, inner, outer)))
            return std::nullopt;
        return conditionName(moved) + " moves " + where + " along what " + conditionName(support) + " holds there, " +
               heldText(support, part, inner, outer) +
               ", and one would override the other; give the displacement no motion along what is held, or keep one "
               "of them";
    }
    // Displacements along different axes make one displacement together.
    const bool bothPrescribed = innerHold == Hold::Prescribed && outerHold == Hold::Prescribed;
    const bool overlap = bothPrescribed ? (on.displacement.flags & around.displacement.flags) != 0
                                        : innerHold != Hold::None && outerHold != Hold::None;
    if ((innerHold == Hold::Prescribed || outerHold == Hold::Prescribed) && overlap)
        return both + " both set the motion of " + where + ", and one would override the other; keep one of them";
    if (inner == outer && innerHold != Hold::None && outerHold != Hold::None && on.type != around.type)
        return both + " both hold " + where + ", and one would override the other; keep one of them";
    return std::nullopt;
}

/// A displacement or a support that reaches an entity: the condition, and the entity of its list, at `position`, that
/// is the entity or has it on its boundary.
struct Reach {
    std::size_t condition = 0;
    std::size_t position = 0;
    Topoid on = 0;
};

/// For each entity, the displacements and supports that reach it, in the order of the conditions and of their lists.
using Reaching = std::map<Topoid, std::vector<Reach>>;

Reaching reachOfHolds(const std::vector<PlacedCondition>& placed, PartFacts& part) {
    Reaching reaching;
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (holdOf(*placed[i].condition) != Hold::None)
            for (std::size_t position = 0; const Topoid entity : placed[i].entities) {
                for (const Topoid inner : part.closure(entity))
                    reaching[inner].push_back({i, position, entity});
                ++position;
            }
    return reaching;
}

/// Throws BadInput, at the later of the two, where a displacement and a support or another displacement, which both
/// reach `shared`, set its motion otherwise.
void refuseDisagreeingPair(const std::vector<PlacedCondition>& placed, PartFacts& part, Topoid shared, const Reach& a,
                           const Reach& b) {
    const Condition& one = *placed[a.condition].condition;
    const Condition& other = *placed[b.condition].condition;
    const Condition& later = *placed[std::max(a.condition, b.condition)].condition;
    if (a.condition == b.condition || (one.isSupport && other.isSupport))
        return;
    if (one.isSupport || other.isSupport) {
        const Reach& support = one.isSupport ? a : b;
        const Reach& displacement = one.isSupport ? b : a;
        const Condition& held = *placed[support.condition].condition;
        const Condition& moved = *placed[displacement.condition].condition;
        if (!canHoldAndDisplace(moved.displacement, heldBy(held, part, shared, support.on))) {
            // A fixed support holds every direction; a sliding one's are named, as on its own entity.
            const std::string what = held.type == "fixed" ? "" : ", " + heldText(held, part, shared, support.on);
            throw BadInput(later.place.problem(conditionName(moved) + " on " + entityText(displacement.on) + " moves " +
                                               entityText(shared) + " along what " + conditionName(held) + " on " +
                                               entityText(support.on) + " holds there" + what +
                                               ", and one would override the other; give the "
                                               "displacement no motion along what is held, or keep one of them"));
        }
        return;
    }
    for (std::size_t axis = 0; axis < 3; ++axis)
        if (((one.displacement.flags & other.displacement.flags) >> axis) & 1U &&
            one.displacement.values.at(axis) != other.displacement.values.at(axis))
            throw BadInput(later.place.problem(
                conditionName(one) + " on " + entityText(a.on) + " and " + conditionName(other) + " on " +
                entityText(b.on) + " give " + entityText(shared) + " different motions along " +
                std::string(1, "xyz"[axis]) + "; give them one value there, or keep one of them"));
}

/// Displacements and supports on entities that share a boundary, an edge of two faces say, both set the motion of
/// what they share: along an axis that two displacements give, they must give it one value, and along what a support
/// holds there a displacement must give nothing. Throws BadInput, at the later of the two.
void refuseDisagreeingMotions(const std::vector<PlacedCondition>& placed, const Reaching& reaching, PartFacts& part) {
    // Faces first, then edges, then vertices: the message names the largest entity that the two share. Two supports
    // always agree, so only the pairs with a displacement are met, in the order of their places: a thousand supports
    // that reach one vertex make no million pairs.
    for (const auto& [shared, holds] : std::views::reverse(reaching)) {
        const auto isSupport = [&](std::size_t at) { return placed[holds[at].condition].condition->isSupport; };
        std::vector<std::size_t> displacements;
        for (std::size_t a = 0; a < holds.size(); ++a)
            if (!isSupport(a))
                displacements.push_back(a);
        for (std::size_t a = 0; a < holds.size(); ++a) {
            if (!isSupport(a)) {
                for (std::size_t b = a + 1; b < holds.size(); ++b)
                    refuseDisagreeingPair(placed, part, shared, holds[a], holds[b]);
                continue;
            }
            for (auto b = std::ranges::upper_bound(displacements, a); b != displacements.end(); ++b)
                refuseDisagreeingPair(placed, part, shared, holds[a], holds[*b]);
        }
    }
}

/// Calls `visit` with each face of a pin support that is a cylinder: the pin's place among the conditions, the face
/// and the cylinder.
template <class Visit>
void forEachPinFace(const std::vector<PlacedCondition>& placed, const SolidModel& model, Visit visit) {
    for (std::size_t pin = 0; pin < placed.size(); ++pin) {
        if (placed[pin].condition->type != "pin")
            continue;
        for (const Topoid face : placed[pin].entities)
            if (const auto* cylinder = model.getEntity(face)->dataAs<QelCylinderData>())
                visit(pin, face, *cylinder);
    }
}

/// What reaches the boundary of a pin's face, `face` itself left out, in the order of the conditions and of their
/// lists, and on each entity of the list faces first, then edges, then vertices.
std::vector<std::pair<Topoid, Reach>> reachOfRim(Topoid face, const Reaching& reaching, PartFacts& part) {
    std::vector<std::pair<Topoid, Reach>> rim;
    for (const Topoid shared : part.closure(face))
        if (const auto found = reaching.find(shared); shared != face && found != reaching.end())
            for (const Reach& reach : found->second)
                rim.emplace_back(shared, reach);
    std::ranges::sort(rim, [](const auto& a, const auto& b) {
        return std::tie(a.second.condition, a.second.position, b.first) <
               std::tie(b.second.condition, b.second.position, a.first);
    });
    return rim;
}

/// A pin moves all of its face along the axis as one. Where another support or a displacement holds that motion
/// anywhere on the face's boundary, on the rim that a fixed end shares with it say, the pin holds the whole face along
/// its axis, and what a load pushes along the axis there moves nothing. Throws BadInput at such a load.
void refuseLoadsAlongATiedPin(const std::vector<PlacedCondition>& placed, const Reaching& reaching, PartFacts& part) {
    // For each entity, the loads on it, in the order of the loads and of their lists.
    std::map<Topoid, std::vector<std::pair<std::size_t, std::size_t>>> loadsOn;
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (holdOf(*placed[i].condition) == Hold::None)
            for (std::size_t position = 0; const Topoid entity : placed[i].entities)
                loadsOn[entity].emplace_back(i, position++);
    // What holds a face along its axis, and the first load that pushes it there, are the same for every pin on it.
    struct Tied {
        std::vector<std::size_t> holders; ///< Ascending.
        std::optional<std::pair<std::size_t, Topoid>> load;
    };
    std::map<Topoid, Tied> tiedFaces;
    const auto tiedFace = [&](Topoid face, const Directions& axis) -> const Tied& {
        const auto [found, isNew] = tiedFaces.try_emplace(face);
        Tied& tied = found->second;
        if (!isNew)
            return tied;
        for (const auto& [shared, reach] : reachOfRim(face, reaching, part))
            if ((tied.holders.empty() || tied.holders.back() != reach.condition) &&
                overlaps(heldBy(*placed[reach.condition].condition, part, shared, reach.on), axis))
                tied.holders.push_back(reach.condition);
        if (tied.holders.empty())
            return tied;
        std::vector<std::tuple<std::size_t, std::size_t, Topoid>> loads;
        for (const Topoid entity : part.closure(face))
            if (const auto on = loadsOn.find(entity); on != loadsOn.end())
                for (const auto& [load, position] : on->second)
                    loads.emplace_back(load, position, entity);
        std::ranges::sort(loads);
        for (const auto& [load, position, entity] : loads)
            if (const Condition& condition = *placed[load].condition;
                !twistsAboutAxis(condition, part.model(), entity) && overlaps(pushOf(condition, part, entity), axis)) {
                tied.load.emplace(load, entity);
                break;
            }
        return tied;
    };
    forEachPinFace(placed, part.model(), [&](std::size_t pin, Topoid face, const QelCylinderData& cylinder) {
        const Tied& tied = tiedFace(face, {cylinder.axis()});
        const auto holder = std::ranges::find_if(tied.holders, [pin](std::size_t other) { return other != pin; });
        if (holder == tied.holders.end() || !tied.load)
            return;
        const auto [load, entity] = *tied.load;
        const Condition& pushed = *placed[load].condition;
        throw BadInput(pushed.place.problem(
            conditionName(pushed) + " pushes " + entityText(entity) +
            (entity == face ? " along its axis" : " along the axis of " + entityText(face)) + ", which " +
            conditionName(*placed[pin].condition) + " moves as one and " + conditionName(*placed[*holder].condition) +
            " holds on its boundary, so that part of the load would move nothing; remove one of them, or give the load "
            "across the axis"));
    });
}

/// How far a support or a displacement moves an entity along `axis`, a unit vector: a support that holds that way
/// keeps it still; a displacement moves it by the part of what it gives along the axis, and leaves the motion open when
/// it lets an axis go free that the axis has a part along.
std::optional<double> motionAlong(const Condition& condition, const Xyz& axis) {
    if (condition.type != "displacement")
        return 0.0;
    double along = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (((condition.displacement.flags >> i) & 1U) != 0)
            along += condition.displacement.values.at(i) * axis.at(i);
        else if (std::abs(axis.at(i)) > kRounding)
            return std::nullopt;
    }
    return along;
}

/// A pin moves all of its face along the axis as one, so what holds or moves the face's boundary along the axis, at
/// either rim, must give it one motion there; the solver could meet only one of two. Throws BadInput at the later.
void refuseDisagreeingPinRims(const std::vector<PlacedCondition>& placed, const Reaching& reaching, PartFacts& part) {
    struct Rim {
        std::size_t by;
        Topoid on;
        Topoid shared;
        double motion;
    };
    const auto agree = [](const Rim& a, const Rim& b) {
        return std::abs(a.motion - b.motion) <= kRounding * std::max(std::abs(a.motion), std::abs(b.motion));
    };
    // What holds or moves a face's rims along its axis is the same for every pin on it. But a pin does not tie its
    // face to itself, so each pin leaves its own out, and they come together in the order of the conditions.
    struct Rims {
        std::vector<Rim> rims;
        std::vector<std::size_t> disagreeingWithFirst; ///< Places in `rims`, ascending.
    };
    std::map<Topoid, Rims> rimsOfFaces;
    const auto rimsOf = [&](Topoid face, const Xyz& axis) -> const Rims& {
        const auto [found, isNew] = rimsOfFaces.try_emplace(face);
        Rims& rims = found->second;
        if (!isNew)
            return rims;
        for (const auto& [shared, reach] : reachOfRim(face, reaching, part)) {
            const Condition& condition = *placed[reach.condition].condition;
            if (!overlaps(heldBy(condition, part, shared, reach.on), {axis}))
                continue;
            if (const std::optional<double> motion = motionAlong(condition, axis))
                rims.rims.push_back({reach.condition, reach.on, shared, *motion});
        }
        for (std::size_t at = 1; at < rims.rims.size(); ++at)
            if (!agree(rims.rims[at], rims.rims.front()))
                rims.disagreeingWithFirst.push_back(at);
        return rims;
    };
    forEachPinFace(placed, part.model(), [&](std::size_t pin, Topoid face, const QelCylinderData& cylinder) {
        Xyz axis = cylinder.axis();
        const double length = std::hypot(axis[0], axis[1], axis[2]);
        for (double& component : axis)
            component /= length;
        const auto& [rims, disagreeingWithFirst] = rimsOf(face, axis);
        const auto refuse = [&](const Rim& first, const Rim& later) {
            const Condition& condition = *placed[later.by].condition;
            throw BadInput(condition.place.problem(
                conditionName(condition) + " on " + entityText(later.on) + " moves " + entityText(later.shared) +
                " along the axis of " + entityText(face) + " otherwise than " +
                conditionName(*placed[first.by].condition) + " on " + entityText(first.on) + " holds " +
                entityText(first.shared) + ", and " + conditionName(*placed[pin].condition) +
                " moves the face along its axis as one; give them one motion along the axis, or keep one of them"));
        };
        if (rims.empty())
            return;
        if (rims.front().by != pin) {
            for (const std::size_t at : disagreeingWithFirst)
                if (rims[at].by != pin)
                    refuse(rims.front(), rims[at]);
            return;
        }
        // The pin's own come first: the next condition's stand first.
        const auto first = std::ranges::find_if(rims, [pin](const Rim& rim) { return rim.by != pin; });
        for (auto later = first == rims.end() ? first : std::next(first); later != rims.end(); ++later)
            if (!agree(*later, *first))
                refuse(*first, *later);
    });
}

/// Whether the mesher puts the whole of a bearing load on its hole as a pull along the axis, alike over the face,
/// rather than pressing the half of the hole that faces its part across the axis.
bool pullsAlongAxis(const Condition& load, const PartFacts& part, Topoid entity) {
    const std::optional<Xyz> unit = unitAxisOf(part, entity);
    return unit && liesAlong(load.vector, *unit);
}

/// Throws BadInput, at the last of them, for loads of one type whose values add up to nothing on an entity: pressures,
/// forces, moments, or bearing loads along the axis of their hole. Each acts in full on every entity that it lists, so
/// that together they put no load there, and the results would be those of a part without them, as under a load on
/// what is held. Bearing loads across the axis press each on the half of the hole that faces it, and do not cancel.
void refuseCancellingLoads(const std::vector<PlacedCondition>& placed, const PartFacts& part) {
    struct Sum {
        Xyz total{};
        double largest = 0.0;
        std::vector<std::size_t> loads;
    };
    const auto size = [](const Xyz& value) { return std::hypot(value[0], value[1], value[2]); };
    std::map<std::pair<std::string_view, Topoid>, Sum> sums;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Condition& condition = *placed[i].condition;
        if (condition.isSupport || condition.type == "displacement")
            continue;
        const Xyz value = condition.type == "pressure" ? Xyz{condition.pressure, 0.0, 0.0} : condition.vector;
        for (const Topoid entity : placed[i].entities) {
            if (condition.type == "bearing" && !pullsAlongAxis(condition, part, entity))
                continue;
            Sum& sum = sums[{condition.type, entity}];
            for (int axis = 0; axis < 3; ++axis)
                sum.total[axis] += value[axis];
            sum.largest = std::max(sum.largest, size(value));
            sum.loads.push_back(i);
        }
    }
    for (const auto& [key, sum] : sums) {
        if (sum.loads.size() < 2 || !(sum.largest > 0.0) || size(sum.total) > kRounding * sum.largest)
            continue;
        const Condition& first = *placed[sum.loads.front()].condition;
        const Condition& last = *placed[sum.loads.back()].condition;
        throw BadInput(last.place.problem(conditionName(first) +
                                          (sum.loads.size() > 2 ? " and the others to " : " and ") +
                                          conditionName(last) + " cancel each other on " + entityText(key.second) +
                                          ": together they put no load there; keep none of them, or one of their sum"));
    }
}

/// Throws BadInput, at the later of the two, for conditions that cancel or override each other.
void refuseConflicts(const std::vector<PlacedCondition>& placed, PartFacts& part) {
    refuseCancellingLoads(placed, part);
    // Conditions of one type and direction act alike, so the first of each on an entity stands for the others: a
    // study that lists one load many times is then checked as fast as one that lists it once. Two displacements
    // never do, since each sets the motion that the other would.
    std::map<Topoid, std::vector<std::size_t>> conditionsOn;
    std::set<std::tuple<Topoid, std::string_view, Xyz>> kindsOn;
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (const Condition& condition = *placed[i].condition; const Topoid entity : placed[i].entities)
            if (condition.type == "displacement" || kindsOn.emplace(entity, condition.type, condition.vector).second)
                conditionsOn[entity].push_back(i);
    for (const auto& [entity, outers] : conditionsOn)
        for (const Topoid inner : part.closure(entity)) {
            const auto found = conditionsOn.find(inner);
            if (found == conditionsOn.end())
                continue;
            for (const std::size_t i : outers) {
                const Condition& outerCondition = *placed[i].condition;
                // Only what holds can cancel or override what lies on it.
                if (holdOf(outerCondition) == Hold::None)
                    continue;
                for (const std::size_t j : found->second) {
                    if (j == i)
                        continue;
                    const Condition& innerCondition = *placed[j].condition;
                    if (const std::optional<std::string> why =
                            conflict(innerCondition, inner, outerCondition, entity, part))
                        throw BadInput((i > j ? outerCondition : innerCondition).place.problem(*why));
                }
            }
        }
    const Reaching reaching = reachOfHolds(placed, part);
    refuseDisagreeingMotions(placed, reaching, part);
    refuseLoadsAlongATiedPin(placed, reaching, part);
    refuseDisagreeingPinRims(placed, reaching, part);
}

// ---------------------------------------------------------------------------------------------------------------------
// Values that are set only when they differ, so that an edit touches nothing that the study did not change

/// Compares, and with `write` also sets, one object's values at a time.
class Setter {
public:
    explicit Setter(bool write) : write_(write) {}

    template <class Value, class Set>
    void operator()(const Value& current, const Value& wanted, Set set) {
        if (current == wanted)
            return;
        differs_ = true;
        if (write_)
            set(wanted);
    }
    bool differs() const { return differs_; }

private:
    bool write_;
    bool differs_ = false;
};

void applyModel(TSModel& model, const Study& study, Setter& set) {
    const Defeature defeature = study.defeature ? Defeature{Defeature::kOn, *study.defeature} : Defeature{};
    set(model.getDefeature(), defeature, [&](const Defeature& value) { model.setDefeature(value); });
    // Without an accuracy a static result refines the mesh adaptively, and the model's accuracy goes unused.
    set(model.getMeshFlag(), !study.accuracy.has_value(), [&](bool adaptive) { model.setMeshFlag(adaptive); });
    if (study.accuracy)
        set(model.getAccuracy(), *study.accuracy, [&](double accuracy) { model.setAccuracy(accuracy); });
}

void applyMaterial(MaterialObject& material, const Study& study, Setter& set) {
    // The unit codes of systems 0 to 4 are their numbers.
    const auto* values = dynamic_cast<const ITSMaterialValues*>(&material);
    const auto* unit = dynamic_cast<const ITSMaterial*>(&material);
    set(unit->getUnitCode(), study.unitSystem, [&](std::int32_t code) { material.setUnitCode(code); });
    const StudyMaterial& wanted = study.material;
    const std::array<std::pair<MaterialProperty, double>, 4> properties{{
        {MaterialProperty::ElasticModulus, wanted.elasticModulus},
        {MaterialProperty::PoissonRatio, wanted.poissonRatio},
        {MaterialProperty::Density, wanted.density.value_or(0.0)},
        {MaterialProperty::ThermalExpansion, wanted.thermalExpansion.value_or(0.0)},
    }};
    for (const auto& [property, value] : properties) {
        const MaterialProperty which = property;
        set(values->getValue(which), value, [&](double given) { material.setValue(which, given); });
    }
}

void applyEnvironment(TSEnvironment& environment, const Study& study, Setter& set) {
    set(environment.getUnitSystem(), study.unitSystem, [&](std::int32_t system) { environment.setUnitSystem(system); });
    set(environment.getVectorA(), study.gravity.value_or(Xyz{}), [&](const Xyz& a) { environment.setVectorA(a); });
    const VectorsBC rotation{study.angularVelocity.value_or(Xyz{}), study.axisPoint.value_or(Xyz{})};
    set(environment.getVectorsBC(), rotation, [&](const VectorsBC& bc) { environment.setVectorsBC(bc); });
    // The study reader takes a temperature only together with its reference temperature.
    const TemperatureSettings temperatures =
        study.temperature && study.referenceTemperature
            ? TemperatureSettings{TemperatureSettings::kOn, *study.referenceTemperature, *study.temperature}
            : TemperatureSettings{};
    set(environment.getSettings(), temperatures,
        [&](const TemperatureSettings& settings) { environment.setSettings(settings); });
}

void applyCondition(TSBoundaryCondition& object, const Condition& condition, std::int32_t unitSystem, Setter& set) {
    set(object.getName(), condition.type, [&](const std::string& name) { object.setName(name); });
    if (auto* load = dynamic_cast<TSLoad*>(&object))
        set(load->getUnitSystem(), unitSystem, [&](std::int32_t system) { load->setUnitSystem(system); });
    if (auto* pressure = dynamic_cast<TSPressureLoad*>(&object))
        set(pressure->getPressure(), condition.pressure, [&](double value) { pressure->setPressure(value); });
    else if (auto* force = dynamic_cast<TSForceLoad*>(&object))
        set(force->getForce(), condition.vector, [&](const Xyz& value) { force->setForce(value); });
    else if (auto* displacement = dynamic_cast<TSDisplacementLoad*>(&object))
        set(displacement->getDisplacement(), condition.displacement,
            [&](const FlaggedVector& value) { displacement->setDisplacement(value); });
    else if (auto* moment = dynamic_cast<TSMomentLoad*>(&object)) {
        // The engine watches the moment times its axis, so the vector itself is the axis.
        const Xyz& vector = condition.vector;
        const double size = std::hypot(vector[0], vector[1], vector[2]);
        const Xyz axis = size > 0 ? vector : Xyz{0, 0, 1};
        const std::pair current{moment->getMoment(), moment->getAxis()};
        set(current, std::pair{size, axis}, [&](const auto& value) { moment->setMoment(value.first, value.second); });
    }
}

void applyResult(TSResult& result, const EngineResult& wanted, Setter& set) {
    set(result.getName(), wanted.name, [&](const std::string& name) { result.setName(name); });
}

/// Whether an object of the database has what `apply` would give it; with `write` it then does.
template <class Object, class Apply>
bool editObject(ObjectId id, Apply apply, bool write) {
    const auto object = write ? lookupForWrite<Object>(id) : lookupForRead<Object>(id);
    if (!object)
        throw Failure("the project in the database has lost object " + std::to_string(id));
    Setter set(write);
    apply(*object, set);
    return set.differs();
}

/// Writes the object only when it differs.
template <class Object, class Apply>
void update(ObjectId id, Apply apply) {
    if (editObject<Object>(id, apply, false))
        editObject<Object>(id, apply, true);
}

// ---------------------------------------------------------------------------------------------------------------------
// Adding and removing, with each object listed under its parent before it is added

template <class Parent>
void appendTo(ObjectId parentId, ObjectId id, TSIdList (Parent::*get)() const, void (Parent::*set)(const TSIdList&)) {
    const auto parent = lookupForWrite<Parent>(parentId);
    if (!parent)
        throw Failure("cannot write object " + std::to_string(parentId) + " of the project");
    TSIdList children = (parent.get()->*get)();
    children.addUnique(id);
    (parent.get()->*set)(children);
}

template <class Parent>
void dropFrom(ObjectId parentId, ObjectId id, TSIdList (Parent::*get)() const, void (Parent::*set)(const TSIdList&)) {
    const auto parent = lookupForWrite<Parent>(parentId);
    if (!parent)
        return;
    TSIdList children = (parent.get()->*get)();
    children.remove(id);
    (parent.get()->*set)(children);
}

template <class Object = TSPersistentObject>
std::unique_ptr<Object> make(ClassId classId) {
    auto object = createObject<Object>(classId);
    if (!object)
        throw Failure("the engine cannot make objects of class " + std::to_string(std::int32_t(classId)) +
                      "; build again");
    return object;
}

/// Adds the object under the parent, which lists it first so that the structure sees it arrive in place.
ObjectId addListed(std::unique_ptr<TSPersistentObject> object, const std::function<void(ObjectId)>& listUnderParent) {
    const ObjectId id = currentDatabase()->nextId();
    listUnderParent(id);
    const ObjectId added = addObject(std::move(object));
    if (added != id)
        throw Failure("the engine's database did not take an object of the project");
    return id;
}

ObjectId addResult(ObjectId validation, const EngineResult& wanted) {
    auto result = make<TSResult>(ClassId::Result);
    // The control value is refused until the type allows one.
    result->setResultType(wanted.type);
    if (wanted.type == ResultType::Topology || wanted.type == ResultType::FrequencyMode)
        result->setScalarControlValue(wanted.controlValue);
    Setter set(true);
    applyResult(*result, wanted, set);
    return addListed(std::move(result), [&](ObjectId id) {
        appendTo(validation, id, &TSValidationItem::getChildren, &TSValidationItem::setChildren);
    });
}

/// Bottom up: what belongs to the result, such as its plots and values, goes first.
void removeResult(ObjectId validation, ObjectId id) {
    TSIdList below;
    if (const auto result = lookupForRead<TSResult>(id)) {
        below = result->getOwnedObjects();
        below.addUnique(result->getResultsObject());
    }
    dropFrom(validation, id, &TSValidationItem::getChildren, &TSValidationItem::setChildren);
    for (const ObjectId object : below)
        if (object != 0)
            currentDatabase()->remove(object);
    currentDatabase()->remove(id);
}

bool sameRequest(const TSResult& result, const EngineResult& wanted) {
    return result.getName() == wanted.name && result.getResultType() == wanted.type &&
           result.getScalarControlValue().value_or(0.0) == wanted.controlValue;
}

// ---------------------------------------------------------------------------------------------------------------------
// The records

std::string writeIds(const ProjectIds& ids) {
    std::ostringstream text;
    text << ids.drawing << ' ' << ids.project << ' ' << ids.model << ' ' << ids.material << ' ' << ids.prototype << ' '
         << ids.environment << ' ' << ids.validation;
    return text.str();
}

std::optional<ProjectIds> readIds(const std::string& text) {
    std::istringstream stream(text);
    ProjectIds ids;
    if (stream >> ids.drawing >> ids.project >> ids.model >> ids.material >> ids.prototype >> ids.environment >>
        ids.validation)
        return ids;
    return std::nullopt;
}

} // namespace

std::string entityWord(EntityKind kind) {
    return kind == EntityKind::Face ? "face" : kind == EntityKind::Edge ? "edge" : "vertex";
}

namespace {

std::string entityWords(EntityKind kind) {
    return kind == EntityKind::Vertex ? "vertices" : entityWord(kind) + "s";
}

} // namespace

std::string conditionName(const Condition& condition) {
    const std::string& key = condition.place.key;
    return key.substr(0, key.find('.')) + " (" + condition.type + ")";
}

std::string placedConditionLine(const PlacedCondition& placed) {
    const std::string& key = placed.condition->place.key;
    std::string line = key.substr(0, key.find('.')) + " " + placed.condition->type + ":";
    for (const EntityName& name : placed.names)
        line += std::string(&name == placed.names.data() ? " " : ", ") + entityWord(name.kind) + " " +
                std::to_string(name.number) + " (" + name.shape + ")";
    return line;
}

std::vector<PlacedCondition> placeConditions(const Study& study, const SolidModel& model) {
    const StudyUnits units(study.unitSystem);
    PartFacts part(model);
    // Finding a point's entity measures its distance to each of the kind; a study may list one point many times.
    std::map<std::pair<int, Xyz>, Topoid> foundAt;
    const auto entityOf = [&](const EntityChoice& choice, EntityKind kind) {
        const auto* point = std::get_if<Xyz>(&choice.numberOrPoint);
        if (!point)
            return findEntity(choice, kind, model, units);
        const std::pair<int, Xyz> key{int(kind), *point};
        if (const auto found = foundAt.find(key); found != foundAt.end())
            return found->second;
        const Topoid entity = findEntity(choice, kind, model, units);
        foundAt.emplace(key, entity);
        return entity;
    };
    std::vector<PlacedCondition> placed;
    for (const std::vector<Condition>* list : {&study.supports, &study.loads})
        for (const Condition& condition : *list) {
            const int dimension = int(condition.kind);
            // Beyond this the list names some entity twice, and long lists cost time for nothing.
            if (condition.entities.size() > model.count(dimension))
                throw BadInput(condition.place.problem(
                    "lists " + std::to_string(condition.entities.size()) + " entries, and the part has only " +
                    std::to_string(model.count(dimension)) + " " +
                    (model.count(dimension) == 1 ? entityWord(condition.kind) : entityWords(condition.kind)) +
                    "; list each once"));
            PlacedCondition& entry = placed.emplace_back(PlacedCondition{&condition, {}, {}});
            for (const EntityChoice& choice : condition.entities) {
                const Topoid entity = entityOf(choice, condition.kind);
                checkShape(condition, choice, entity, part);
                if (entry.entities.contains(entity))
                    continue;
                entry.entities.add(entity, true);
                entry.names.push_back({condition.kind, topoidNumber(entity), std::string(part.kind(entity))});
            }
        }
    refuseConflicts(placed, part);
    return placed;
}

std::vector<EngineResult> engineResults(const Study& study) {
    std::vector<EngineResult> results;
    for (const ResultRequest& request : study.results)
        if (request.safety == SafetyTheory::None)
            results.push_back({request.name, request.engineType, request.controlValue, true});
    const bool hasSafety = std::ranges::any_of(
        study.results, [](const ResultRequest& request) { return request.safety != SafetyTheory::None; });
    if (!hasSafety)
        return results;
    // The theories hold the equivalent, the largest and smallest principal, and the shear stress against the limits.
    for (const ResultType type : {ResultType::EquivalentStress, ResultType::MaxPrincipalStress,
                                  ResultType::MinPrincipalStress, ResultType::MaxShearStress})
        if (std::ranges::none_of(results, [type](const EngineResult& result) { return result.type == type; }))
            results.push_back({"(for safety factors) " + std::to_string(std::int32_t(type)), type, 0.0, false});
    return results;
}

std::shared_ptr<SolidModel> readStudyPart(Study& study) {
    try {
        PartRead read = readSteadyPart({study.part.string(), study.solid});
        study.partHash = read.hash;
        return read.model;
    } catch (const ModelError& failure) {
        throw BadInput(study.partPlace.problem(failure.what()));
    }
}

std::string studyFingerprint(const Study& study) {
    std::ostringstream text;
    text << "part " << study.partHash << "\nsolid " << study.solid.value_or(0) << "\nunits " << study.units << '\n';
    for (const auto& [name, value] : study.settings)
        text << "set " << std::quoted(name) << ' ' << std::quoted(value) << '\n';
    // Only a static result refines the mesh, and the engine keeps a refined mesh for the results that stay: a mode or
    // a topology left alone would stand on a mesh that a fresh run of its study does not make.
    text << "refines " << (!study.accuracy && study.asksForStatic()) << '\n';
    return text.str();
}

ObjectId StudyProject::resultNamed(const std::string& name) const {
    const auto validation = lookupForRead<TSValidationItem>(ids_.validation);
    for (const ObjectId child : validation ? validation->getChildren() : TSIdList{})
        if (const auto result = lookupForRead<TSResult>(child); result && result->getName() == name)
            return child;
    return 0;
}

StudyProject StudyProject::build(const Study& study, const std::vector<PlacedCondition>& conditions,
                                 QelModelLayer& layer) {
    StudyProject project;
    ProjectIds& ids = project.ids_;
    {
        const Transaction transaction;
        auto drawing = make<TSDrawing>(ClassId::Drawing);
        drawing->setUnitSystem(kDrawingUnitSystem);
        drawing->setName(study.file.stem().string());
        ids.drawing = addObject(std::move(drawing));
        ids.project = addListed(make(ClassId::Project), [&](ObjectId id) {
            appendTo(ids.drawing, id, &TSDrawing::getProjects, &TSDrawing::setProjects);
        });
        auto model = make<TSModel>(ClassId::Model);
        model->setName(study.part.filename().string());
        Setter set(true);
        applyModel(*model, study, set);
        ids.model = addListed(std::move(model), [&](ObjectId id) {
            appendTo(ids.project, id, &TSProject::getModels, &TSProject::setModels);
        });

        // The material comes first: the prototype must name it when it is added.
        auto material = make<MaterialObject>(ClassId::Material);
        applyMaterial(*material, study, set);
        ids.material = addObject(std::move(material));
        auto prototype = make<TSPrototype>(ClassId::Prototype);
        prototype->setPartReference(ModelLayer::kPartReference);
        prototype->setMaterial(ids.material);
        ids.prototype = addListed(std::move(prototype), [&](ObjectId id) {
            const auto owner = lookupForWrite<TSModel>(ids.model);
            owner->setPrototype(id);
        });

        auto environment = make<TSEnvironment>(ClassId::Environment);
        environment->setName("environment");
        applyEnvironment(*environment, study, set);
        ids.environment = addListed(std::move(environment), [&](ObjectId id) {
            appendTo(ids.model, id, &TSModel::getEnvironments, &TSModel::setEnvironments);
        });
        ids.validation = addListed(make(ClassId::Validation), [&](ObjectId id) {
            appendTo(ids.environment, id, &TSEnvironment::getValidations, &TSEnvironment::setValidations);
        });
    }
    project.editConditions(conditions, layer);
    project.editResults(study);
    project.record(study);
    return project;
}

std::variant<StudyProject, std::string> StudyProject::reopen(const Study& study) {
    const std::optional<std::string> fingerprint = readVariable(kFingerprintVariable);
    const std::optional<ProjectIds> ids = readIds(readVariable(kIdsVariable).value_or(""));
    if (!fingerprint || !ids)
        return std::string("the database holds no project of a study");
    if (*fingerprint != studyFingerprint(study))
        return std::string(
            "the part, its solid, the units, the settings or whether a static result refines the mesh differ");
    StudyProject project;
    project.ids_ = *ids;
    for (const ObjectId id :
         {ids->drawing, ids->project, ids->model, ids->material, ids->prototype, ids->environment, ids->validation})
        if (!lookupForRead(id))
            return std::string("the database lacks part of its project");
    std::istringstream records(readVariable(kConditionsVariable).value_or(""));
    for (std::string line; std::getline(records, line);) {
        std::istringstream fields(line);
        Placed placed;
        std::int32_t classId = 0;
        fields >> placed.id >> classId;
        placed.classId = ClassId(classId);
        for (Topoid entity = 0; fields >> entity;)
            placed.entities.add(entity, true);
        if (!lookupForRead<TSBoundaryCondition>(placed.id))
            return std::string("the database lacks a load or support of its project");
        project.placed_.push_back(std::move(placed));
    }
    return project;
}

void StudyProject::edit(const Study& study, const std::vector<PlacedCondition>& conditions, QelModelLayer& layer) {
    editSettings(study);
    editConditions(conditions, layer);
    editResults(study);
    record(study);
}

void StudyProject::editSettings(const Study& study) {
    const Transaction transaction;
    update<TSModel>(ids_.model, [&](TSModel& model, Setter& set) { applyModel(model, study, set); });
    update<MaterialObject>(ids_.material,
                           [&](MaterialObject& material, Setter& set) { applyMaterial(material, study, set); });
    update<TSEnvironment>(ids_.environment,
                          [&](TSEnvironment& environment, Setter& set) { applyEnvironment(environment, study, set); });
}

/// A load or support stays when its class and its entities stay; its values are edited. Any other is replaced.
void StudyProject::editConditions(const std::vector<PlacedCondition>& conditions, QelModelLayer& layer) {
    const Transaction transaction;
    const std::int32_t unitSystem = [&] {
        const auto environment = lookupForRead<TSEnvironment>(ids_.environment);
        return environment->getUnitSystem();
    }();
    std::vector<Placed> kept;
    std::vector<Placed> unused = std::move(placed_);
    for (const PlacedCondition& wanted : conditions) {
        const Condition& condition = *wanted.condition;
        const auto same = std::ranges::find_if(unused, [&](const Placed& placed) {
            return placed.classId == condition.classId && placed.entities == wanted.entities;
        });
        if (same != unused.end()) {
            update<TSBoundaryCondition>(same->id, [&](TSBoundaryCondition& object, Setter& set) {
                applyCondition(object, condition, unitSystem, set);
            });
            kept.push_back(std::move(*same));
            unused.erase(same);
            continue;
        }
        auto object = make<TSBoundaryCondition>(condition.classId);
        Setter set(true);
        applyCondition(*object, condition, unitSystem, set);
        object->setOwner(ids_.environment);
        const ObjectId id = addListed(std::move(object), [&](ObjectId next) {
            appendTo(ids_.environment, next, &TSEnvironment::getContainedObjects, &TSEnvironment::setContainedObjects);
            for (const Topoid entity : wanted.entities)
                layer.linkId(entity, next);
        });
        kept.push_back({id, condition.classId, wanted.entities});
    }
    for (const Placed& gone : unused) {
        dropFrom(ids_.environment, gone.id, &TSEnvironment::getContainedObjects, &TSEnvironment::setContainedObjects);
        currentDatabase()->remove(gone.id);
    }
    // The engine keeps no links to the part, so a reopened project needs them again.
    for (const Placed& placed : kept) {
        TSIdList linked;
        layer.getLinkedIds(placed.id, linked);
        for (const Topoid entity : placed.entities)
            if (!linked.contains(entity))
                layer.linkId(entity, placed.id);
    }
    placed_ = std::move(kept);
}

/// A result stays when its name, type and control value stay; any other is replaced, since the engine does not
/// watch a result's type.
void StudyProject::editResults(const Study& study) {
    const Transaction transaction;
    const std::vector<EngineResult> wanted = engineResults(study);
    TSIdList children = lookupForRead<TSValidationItem>(ids_.validation)->getChildren();
    std::vector<bool> isPresent(wanted.size());
    for (const ObjectId child : children) {
        bool isWanted = false;
        if (const auto result = lookupForRead<TSResult>(child))
            for (std::size_t i = 0; i < wanted.size() && !isWanted; ++i)
                if (!isPresent[i] && sameRequest(*result, wanted[i]))
                    isWanted = isPresent[i] = true;
        if (!isWanted)
            removeResult(ids_.validation, child);
    }
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!isPresent[i])
            addResult(ids_.validation, wanted[i]);
}

void StudyProject::record(const Study& study) const {
    std::ostringstream conditions;
    for (const Placed& placed : placed_) {
        conditions << placed.id << ' ' << std::int32_t(placed.classId);
        for (const Topoid entity : placed.entities)
            conditions << ' ' << entity;
        conditions << '\n';
    }
    TSDatabase& database = *currentDatabase();
    database.setVariable(kIdsVariable, writeIds(ids_).c_str(), false);
    database.setVariable(kConditionsVariable, conditions.str().c_str(), false);
    database.setVariable(kFingerprintVariable, studyFingerprint(study).c_str(), false);
}

} // namespace tessara::host
