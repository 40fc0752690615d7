#pragma once

// A study as a project in the engine's database, built and edited as the CAD application would: through the
// hierarchy's objects, inside transactions, with each load linked to its faces through the model layer.

#include "host/cli/study.h"
#include "host/model/solid_model.h"
#include "interfaces/id_list.h"

#include <string>
#include <vector>

namespace tessara::host {

/// A face, an edge or a vertex as `tessara info` lists it.
struct EntityName {
    EntityKind kind = EntityKind::Face;
    std::uint32_t number = 0;
    std::string shape; ///< Such as "plane" or "cylinder".
};

/// A load or support with the entities that it is on.
struct PlacedCondition {
    const Condition* condition = nullptr;
    TSIdList entities;
    std::vector<EntityName> names; ///< Of the entities, in their order.
};

/// Finds the study's faces, edges and vertices on the part. Throws BadInput for one that is not there, a point that
/// lies far from every one, an entity that has not the shape that the load or support needs, and two conditions
/// that cancel or override each other on one entity.
std::vector<PlacedCondition> placeConditions(const Study& study, const SolidModel& model);

/// "face", "edge" or "vertex".
std::string entityWord(EntityKind kind);
/// Such as "support[2] (fixed)": the table of the study, and its type.
std::string conditionName(const Condition& condition);
/// Such as "support[1] fixed: face 3 (plane), face 5 (cylinder)".
std::string placedConditionLine(const PlacedCondition& placed);

/// A result that the engine computes. Those not shown feed the safety factors.
struct EngineResult {
    std::string name;
    ResultType type = ResultType::None;
    double controlValue = 0.0;
    bool isShown = true;
};

/// The study's results of the engine, then the stresses that its safety factors need and it does not show.
std::vector<EngineResult> engineResults(const Study& study);

/// The path from the drawing to the validation that `run` keeps.
struct ProjectIds {
    ObjectId drawing = 0, project = 0, model = 0, material = 0, prototype = 0, environment = 0, validation = 0;
};

/// Reads the study's part, and keeps in `study.partHash` the hash of the bytes that the model is made of, which the
/// fingerprint records. Throws BadInput when the part cannot be read, or changed while it was read.
std::shared_ptr<SolidModel> readStudyPart(Study& study);

/// What the engine does not watch, as the program records it: a change of any means a fresh project.
std::string studyFingerprint(const Study& study);

/// The project of a study in the current database. Every id of it is recorded in the database itself.
class StudyProject {
public:
    /// Builds a fresh project in the current, empty, database.
    static StudyProject build(const Study& study, const std::vector<PlacedCondition>& conditions, QelModelLayer& layer);
    /// The project of an opened database, if it is one that this program recorded for the same fingerprint; the
    /// reason why not otherwise.
    static std::variant<StudyProject, std::string> reopen(const Study& study);

    /// Makes the project say what the study says, editing only what differs, and links the loads again.
    void edit(const Study& study, const std::vector<PlacedCondition>& conditions, QelModelLayer& layer);

    const ProjectIds& ids() const { return ids_; }
    /// The id of each engine result, by name.
    ObjectId resultNamed(const std::string& name) const;

private:
    struct Placed {
        ObjectId id = 0;
        ClassId classId = ClassId::None;
        TSIdList entities;
    };

    void editSettings(const Study& study);
    void editConditions(const std::vector<PlacedCondition>& conditions, QelModelLayer& layer);
    void editResults(const Study& study);
    void record(const Study& study) const;

    ProjectIds ids_;
    std::vector<Placed> placed_;
};

} // namespace tessara::host
