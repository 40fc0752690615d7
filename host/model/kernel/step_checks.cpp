/*
 * Checks a STEP file in two stages and throws `ModelError` at the first fault that matters. After
 * parsing, `requireIntactEntities` walks the references down from the solids and weighs each
 * recorded failure by whether its entity shapes a solid or frames one. After translation,
 * `requireWholeSolids` compares each source solid with the shape made from it. The second stage
 * reads the transfer's results, so it must run after the roots are transferred.
 */
#include "host/model/kernel/step_checks.h"

#include "host/model/model_error.h"

#include <Interface_Check.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <StepData_StepModel.hxx>
#include <StepShape_BrepWithVoids.hxx>
#include <StepShape_ClosedShell.hxx>
#include <StepShape_Face.hxx>
#include <StepShape_OrientedClosedShell.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TransferBRep.hxx>
#include <Transfer_Binder.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessara::host {
namespace {

/// These decide which solids there are, where and in what unit, but may also refer to things that do not matter.
constexpr std::array kFramingKinds{"StepShape_ShapeRepresentation",
                                   "StepShape_ShapeDefinitionRepresentation",
                                   "StepShape_ContextDependentShapeRepresentation",
                                   "StepRepr_ShapeRepresentationRelationship",
                                   "StepRepr_ItemDefinedTransformation",
                                   "StepRepr_MappedItem",
                                   "StepRepr_RepresentationMap",
                                   "StepRepr_RepresentationContext",
                                   "StepGeom_Placement",
                                   "StepBasic_NamedUnit",
                                   "StepBasic_MeasureWithUnit"};

bool isFraming(const Handle(Standard_Transient) & entity) {
    return std::ranges::any_of(kFramingKinds, [&](const char* kind) { return entity->IsKind(kind); });
}

/// For each entity number, whether it is a solid or something that a solid refers to, directly or not.
std::vector<bool> shapingEntities(const Interface_Graph& graph) {
    // Entity numbers start at 1, so the extra element lets them serve as indices directly.
    std::vector<bool> isShaping(std::size_t(graph.Size()) + 1);
    std::vector<int> pending;
    for (int number = 1; number <= graph.Size(); ++number)
        if (graph.Entity(number)->IsKind(STANDARD_TYPE(StepShape_ManifoldSolidBrep)))
            pending.push_back(number);
    while (!pending.empty()) {
        const int number = pending.back();
        pending.pop_back();
        // Number 0 stands for an entity that the graph does not know. Skipping those already
        // marked expands each entity once, which also ends the walk if references form a loop.
        if (number == 0 || isShaping[std::size_t(number)])
            continue;
        isShaping[std::size_t(number)] = true;
        for (Interface_EntityIterator used = graph.Shareds(graph.Entity(number)); used.More(); used.Next())
            pending.push_back(graph.EntityNumber(used.Value()));
    }
    return isShaping;
}

// A case-sensitive search; `message` must not be null.
bool mentions(const char* message, std::string_view words) {
    return std::string_view(message).find(words) != std::string_view::npos;
}

// Counts a shape once however often it is reached; a null shape counts as 0.
int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind) {
    TopTools_IndexedMapOfShape found;
    if (!shape.IsNull())
        TopExp::MapShapes(shape, kind, found);
    return found.Extent();
}

std::vector<Handle(StepShape_ConnectedFaceSet)> shellsOf(const Handle(StepShape_ManifoldSolidBrep) & solid) {
    std::vector<Handle(StepShape_ConnectedFaceSet)> shells{solid->Outer()};
    if (const auto hollow = Handle(StepShape_BrepWithVoids)::DownCast(solid))
        for (int i = 1; i <= hollow->NbVoids(); ++i)
            shells.push_back(hollow->VoidsValue(i));
    return shells;
}

/// Healing may split faces, and part a shell in two, but it rightly takes away neither.
bool isWhole(const Handle(StepShape_ManifoldSolidBrep) & source, const TopoDS_Shape& made,
             const Handle(Transfer_TransientProcess) & process) {
    // A face outside any solid means that a shell stayed open and no solid was made of it.
    if (made.IsNull() || TopExp_Explorer(made, TopAbs_FACE, TopAbs_SOLID).More())
        return false;
    const std::vector<Handle(StepShape_ConnectedFaceSet)> shells = shellsOf(source);
    for (const Handle(StepShape_ConnectedFaceSet) & shell : shells)
        for (int i = 1; i <= shell->NbCfsFaces(); ++i) {
            // A face of which the process has no record passes; one with a record but no result
            // was lost.
            const Handle(Transfer_Binder) face = process->Find(shell->CfsFacesValue(i));
            if (face && !face->HasResult())
                return false;
        }
    // With an outer shell and two voids, 3 shells are needed. A vanished cavity leaves 2 and
    // fails, while a shell parted in two makes 4 and passes.
    return countOf(made, TopAbs_SHELL) >= std::ssize(shells);
}

// `IsPartner` ignores placement and orientation, so a picked solid is still found when an assembly
// has moved it.
bool holds(const TopoDS_Shape& made, const TopoDS_Shape& solid) {
    for (TopExp_Explorer candidate(made, TopAbs_SOLID); candidate.More(); candidate.Next())
        if (candidate.Current().IsPartner(solid))
            return true;
    return false;
}

// Gives the number written in the file, which a user can search for, and not the entity's position
// in the model: the third entity may well be #120.
std::string labelOf(const StepData_StepModel& model, int number) {
    return "#" + std::to_string(model.IdentLabel(model.Value(number)));
}

} // namespace

void requireIntactEntities(const STEPControl_Reader& reader) {
    const StepData_StepModel& model = *reader.StepModel();
    // Indexed below by the model's entity numbers, which the graph built on that model shares.
    const std::vector<bool> isShaping = shapingEntities(reader.WS()->Graph());
    for (int number = 1; number <= model.NbEntities(); ++number) {
        const Interface_Check& check = *model.Check(number, true);
        for (int i = 1; i <= check.NbFails(); ++i) {
            const char* fault = check.CFail(i);
            const bool losesMeaning =
                mentions(fault, "Unresolved") || mentions(fault, "allowed value") || mentions(fault, "enumeration");
            // For an entity that shapes a solid, any failure counts unless it concerns the name.
            // For others, the failure must lose meaning and the entity must be a framing kind: an
            // unresolved reference in a length unit throws, the same one in a colour passes.
            const bool matters = isShaping[std::size_t(number)] ? !mentions(fault, "(name)")
                                                                : losesMeaning && isFraming(model.Value(number));
            if (matters)
                throw ModelError("the file is damaged at entity " + labelOf(model, number) + "; export it again");
        }
    }
}

void requireWholeSolids(const STEPControl_Reader& reader, const TopoDS_Shape& picked) {
    const StepData_StepModel& model = *reader.StepModel();
    const Handle(Transfer_TransientProcess) process = reader.WS()->TransferReader()->TransientProcess();
    for (int number = 1; number <= model.NbEntities(); ++number) {
        const auto source = Handle(StepShape_ManifoldSolidBrep)::DownCast(model.Value(number));
        // Solids that the translation has no record of are not judged.
        if (!source || !process->Find(source))
            continue;
        const TopoDS_Shape made = TransferBRep::ShapeResult(process, source);
        // With nothing picked, each translated solid must be whole. Otherwise only the source
        // whose result contains the picked solid is examined, so damage to its neighbours does not
        // stop the user.
        if ((picked.IsNull() || holds(made, picked)) && !isWhole(source, made, process))
            throw ModelError("the solid " + labelOf(model, number) +
                             " is damaged or has an open shell; repair the part and export it again");
    }
}

} // namespace tessara::host
