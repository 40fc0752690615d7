/*
 * Fills the attribute table from the region down: the region first, then each face, then by
 * recursion whatever the face uses. Boxes travel back up, as a parent grows by those of its
 * children, while one shared model box is passed to every initialisation. The model size is taken
 * from that box only after the last face, and the first failure ends the whole setup.
 */
#include "mesher/attributes/attribute_setup.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {

namespace {

constexpr double kModelBoxMargin = 0.025;

/// The ids of the entities that `entity` uses directly, each once, ascending.
std::vector<Topoid> boundaryIds(const QelEntity& entity) {
    std::vector<Topoid> ids;
    for (const QelUse& use : entity.downUses())
        ids.push_back(use.usedEntity().id());
    // Sorting comes first because std::unique drops only neighbouring duplicates: 7, 3, 7 becomes
    // 3, 7, 7 and then 3, 7.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

/// Passes on the outcome of work on one entity, and blames the entity for a failure.
Status blaming(Topoid id, Status outcome) {
    if (outcome != Status::Ok)
        noteFailedEntity(id);
    return outcome;
}

Status addAttribute(Topoid id, MeshAttTable& table, Box& box) {
    auto attribute = std::make_unique<MeshAttData>();
    TS_TRY(blaming(id, attribute->initFromEntity(id, box)));
    // Reached only after a successful initialisation, so a failed entity puts no new attribute in
    // the table.
    table.replace(id, std::move(attribute));
    return Status::Ok;
}

Status setUpSubAttributes(MeshAttData& attribute, MeshAttTable& table, Box& box) {
    for (const Topoid id : boundaryIds(attribute.entity())) {
        // An entity shared by two parents is set up once, yet its box still grows the second
        // parent below.
        if (!table.contains(id)) {
            TS_TRY(addAttribute(id, table, box));
            TS_TRY(setUpSubAttributes(*table.find(id), table, box));
        }
        MeshAttData& child = *table.find(id);
        child.setUserDefeaturable(attribute.isDefeaturable());
        attribute.growBox(child.box());
    }
    attribute.computeTolerance();
    return Status::Ok;
}

Status setUpFace(Topoid id, MeshAttTable& table, Box& box) {
    TS_TRY(addAttribute(id, table, box));
    MeshAttData& face = *table.find(id);
    TS_TRY(setUpSubAttributes(face, table, box));
    TS_TRY(blaming(id, face.computeFaceSizeMeasure()));
    face.computeFacePriority();
    return Status::Ok;
}

/// Every size of the run is a fraction of the model size, so a body without extent cannot be meshed.
Status deriveModelSize(Box& box) {
    const double size = box.diagonal();
    if (!std::isfinite(size) || size == 0.0)
        return fail();
    setMesherParameter(Parameter::ModelSize, size);
    // Overwrites the parameter with a multiple of itself: 1e-12 at size 10 becomes 1e-10. A second
    // call without a reset in between would scale it again.
    setMesherParameter(Parameter::PointTolerance, size * size * getMesherParameter(Parameter::PointTolerance));
    // Follows the use of the diagonal, so the margin does not enter the model size.
    box.inflateRelative(kModelBoxMargin);
    return Status::Ok;
}

} // namespace

Status setUpAttributes(const QelModelRoot& root, MeshAttTable& table, RunMode mode) {
    const QelEntity* region = root.getRegion();
    if (!region)
        return fail();
    Box& box = runState().modelBox;
    box.setEmpty();
    TS_TRY(addAttribute(region->id(), table, box));

    const char* stageCode = mode == RunMode::Meshing ? stage::kStartMeshing : stage::kReadMesh;
    const std::vector<Topoid> faces = boundaryIds(*region);
    announceProgress(0, stageCode);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        // Counting from i + 1 makes the last face report 100; with 8 faces the first reports 12.
        TS_TRY(reportProgress(static_cast<int>(100 * (i + 1) / faces.size()), stageCode));
        if (!table.contains(faces[i]))
            TS_TRY(setUpFace(faces[i], table, box));
    }
    announceProgress(100, stageCode);

    TS_TRY(deriveModelSize(box));
    return Status::Ok;
}

Status attachBody(const QelModelRoot& root, RunMode mode) {
    // Only the address is kept, so the root must outlive its use through the run state.
    runState().root = &root;
    runState().table = std::make_unique<MeshAttTable>();
    TS_TRY(setUpAttributes(root, *runState().table, mode));
    return Status::Ok;
}

} // namespace tessara::mesher
