/*
 * Keeps, saves and restores the step states of one analysis branch together with the list of
 * objects it is made of. Access by step type goes through step(), which maps a type to its field,
 * so that saving, loading and dumping can simply walk tables of types. The order of a stored table
 * is the archive layout: save writes the records of kStoredSteps and then the members, and load
 * picks a table by the stored version before it reads the members. Reordering a stored table would
 * therefore misread existing archives.
 */
#include "services/validation/branch_state.h"

#include "interfaces/archive_fields.h"
#include "platform/task_memory.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace tessara::validation {
namespace {

constexpr std::size_t kInitialMemberRoom = 5;

/// What the first class version stored: one character for each of these steps, 0 for up to date.
constexpr std::array kFirstVersionSteps{StepType::Mesher, StepType::LoadTransfer, StepType::LinearStaticSolver,
                                        StepType::ModalSolver, StepType::ThermalSolver};

/// The steps whose records class versions 2 and 3 hold, in their stored order.
constexpr std::array kSecondVersionSteps{StepType::Mesher,      StepType::LoadTransfer,  StepType::LinearStaticSolver,
                                         StepType::ModalSolver, StepType::ThermalSolver, StepType::LinearStaticPost,
                                         StepType::ModalPost,   StepType::ThermalPost};

/// The stored order since class version 4; version 6 added the refiner at the end.
constexpr std::array kStoredSteps{StepType::Mesher,           StepType::LoadTransfer,  StepType::LinearStaticSolver,
                                  StepType::ModalSolver,      StepType::ThermalSolver, StepType::TopologySolver,
                                  StepType::LinearStaticPost, StepType::ModalPost,     StepType::ThermalPost,
                                  StepType::TopologyPost,     StepType::MeshRefiner};

/// The order in which a dump lists the steps.
constexpr std::array kDumpedSteps{
    StepType::Mesher,      StepType::MeshRefiner,   StepType::LoadTransfer,   StepType::LinearStaticSolver,
    StepType::ModalSolver, StepType::ThermalSolver, StepType::TopologySolver, StepType::LinearStaticPost,
    StepType::ModalPost,   StepType::ThermalPost,   StepType::TopologyPost};

/// The text that a dump hands each step, for a print function of one argument.
PrintFunction dumpPrint = nullptr;

// Passes the text as an argument of "%s", so a percent sign in it is printed and not taken for a
// format. It may run only while dump has dumpPrint set.
int printLine(const char* text) {
    return dumpPrint("%s", text);
}

} // namespace

FABranchState::FABranchState() : TSPersistentObject(ClassId::BranchState) {
    members_.reserve(kInitialMemberRoom);
}

void* FABranchState::operator new(std::size_t size) {
    void* block = taskAlloc(size);
    // An operator new that can throw must not return null, so a failed allocation becomes the
    // usual exception here.
    if (!block)
        throw std::bad_alloc();
    return block;
}

void FABranchState::operator delete(void* block) noexcept {
    taskFree(block);
}

TSStepState* FABranchState::step(StepType type) {
    // The const overload holds the only switch. Without as_const this call would pick itself and
    // recurse without end; casting const away again is allowed because this object is not const
    // here.
    return const_cast<TSStepState*>(std::as_const(*this).step(type));
}

const TSStepState* FABranchState::step(StepType type) const {
    switch (type) {
    case StepType::Mesher:
        return &mesher_;
    case StepType::LoadTransfer:
        return &loadTransfer_;
    case StepType::LinearStaticSolver:
        return &linearStaticSolver_;
    case StepType::ModalSolver:
        return &modalSolver_;
    case StepType::ThermalSolver:
        return &thermalSolver_;
    case StepType::TopologySolver:
        return &topologySolver_;
    case StepType::LinearStaticPost:
        return &linearStaticPost_;
    case StepType::ModalPost:
        return &modalPost_;
    case StepType::ThermalPost:
        return &thermalPost_;
    case StepType::TopologyPost:
        return &topologyPost_;
    case StepType::MeshRefiner:
        return &refiner_;
    }
    // Reached by a type that has no case above. Methods that take a type from their caller test
    // for this null, while the loops over the step tables dereference directly, so a type may
    // enter a table only once it has a case.
    return nullptr;
}

void FABranchState::markToRun(StepType type) {
    if (TSStepState* state = step(type))
        state->needsRun = kMustRun;
}

std::int32_t FABranchState::needsRun(StepType type) const {
    const TSStepState* state = step(type);
    // A type that is no step answers kMustRun, in line with isUpToDate, which answers false for
    // it.
    return state ? state->needsRun : kMustRun;
}

bool FABranchState::isUpToDate(StepType type) const {
    const TSStepState* state = step(type);
    return state && !state->mustRun();
}

void FABranchState::copyStepOut(StepType type, TSStepState& target) const {
    // For a type that is no step the target keeps the values it came with.
    if (const TSStepState* state = step(type))
        target.copyFrom(*state);
}

void FABranchState::copyStepIn(StepType type, const TSStepState& source) {
    if (TSStepState* state = step(type))
        state->copyFrom(source);
}

void FABranchState::addMember(ObjectId id, ClassId classId) {
    // Nothing is checked for duplicates, so adding an id twice makes two entries and removing it
    // takes two calls.
    members_.push_back({id, classId});
}

ObjectId FABranchState::memberOfClass(ClassId classId) const {
    const auto found = std::ranges::find(members_, classId, &BranchMember::classId);
    return found == members_.end() ? 0 : found->id;
}

ClassId FABranchState::classOfMember(ObjectId id) const {
    const auto found = std::ranges::find(members_, id, &BranchMember::id);
    return found == members_.end() ? ClassId::None : found->classId;
}

bool FABranchState::hasMember(ObjectId id) const {
    return std::ranges::find(members_, id, &BranchMember::id) != members_.end();
}

void FABranchState::removeMember(ObjectId id) {
    // Only one entry goes: with ids 7, 9, 7, removing 7 leaves 9, 7, and hasMember(7) still
    // answers true.
    if (const auto found = std::ranges::find(members_, id, &BranchMember::id); found != members_.end())
        members_.erase(found);
}

int FABranchState::dump(PrintFunction print) const {
    TSPersistentObject::dump(print);
    int answer = print(" :- FABranchState\n");
    // describe takes a print function of one argument and no context, so the caller's function
    // reaches printLine through this variable. It is cleared again after the loop.
    dumpPrint = print;
    for (const StepType type : kDumpedSteps)
        answer = step(type)->describe(printLine);
    dumpPrint = nullptr;
    // The answer is that of the last step described; earlier ones are overwritten.
    return answer;
}

bool FABranchState::save(TSArchive& archive) const {
    // Stops at the first record that fails, so no member list follows an incomplete set of steps.
    for (const StepType type : kStoredSteps)
        if (!step(type)->save(archive))
            return false;
    FieldWriter write(archive);
    // The count goes first because load needs it to know how many pairs of id and class to read.
    write(static_cast<std::int32_t>(members_.size()));
    for (const BranchMember& member : members_)
        write(member.id, static_cast<std::uint32_t>(member.classId));
    // The member writes are not tested one by one; the archive's failure flag answers for them
    // together.
    return !archive.failed();
}

namespace {

bool loadFirstVersion(TSArchive& archive, FABranchState& state) {
    FieldReader read(archive);
    for (const StepType type : kFirstVersionSteps) {
        // Any character but 0 leaves the step as it was. The stored values 0, 1, 0, 0, 0 make
        // every step of the table up to date except the load transfer, which is second. Steps that
        // this layout does not hold are left alone.
        char upToDate = 1;
        if (!read(upToDate))
            return false;
        if (upToDate == 0)
            state.step(type)->needsRun = kUpToDate;
    }
    return true;
}

template <std::size_t N>
bool loadSteps(TSArchive& archive, std::int32_t version, FABranchState& state, const std::array<StepType, N>& steps,
               std::size_t count = N) {
    // A count below N reads only the front of the table, which lets an older layout share the
    // table of a newer one that merely grew at its end.
    for (std::size_t index = 0; index < count; ++index)
        if (!state.step(steps[index])->load(archive, version))
            return false;
    return true;
}

bool loadStepsOfVersion(TSArchive& archive, std::int32_t version, FABranchState& state) {
    switch (version) {
    case 1:
        return loadFirstVersion(archive, state);
    case 2:
    case 3:
        return loadSteps(archive, version, state, kSecondVersionSteps);
    case 4:
    case 5:
        // The table has eleven entries, so these versions read the first ten and leave the refiner
        // untouched.
        return loadSteps(archive, version, state, kStoredSteps, kStoredSteps.size() - 1);
    default:
        // load lets only 1 to kVersion through, so with kVersion at 6 this branch serves version 6
        // alone.
        return loadSteps(archive, version, state, kStoredSteps);
    }
}

} // namespace

bool FABranchState::load(TSArchive& archive, std::int32_t version) {
    if (version < 1 || version > kVersion)
        return true;
    // The steps are read straight into this object, so a failure part way leaves the earlier ones
    // already replaced. The members, in contrast, are collected aside and change only when all of
    // them were read.
    if (!loadStepsOfVersion(archive, version, *this))
        return false;
    FieldReader read(archive);
    // A member takes two words.
    const std::size_t count = read.count(2 * sizeof(std::uint32_t));
    TaskVector<BranchMember> stored;
    stored.reserve(std::max<std::size_t>(count, kInitialMemberRoom));
    for (std::size_t index = 0; index < count; ++index) {
        std::uint32_t id = 0;
        std::uint32_t classId = 0;
        if (!read(id, classId))
            return false;
        stored.push_back({id, static_cast<ClassId>(classId)});
    }
    // With a count of 0 the loop tests nothing, so a failure while reading the count has to be
    // caught here, before the old members are replaced.
    if (archive.failed())
        return false;
    members_ = std::move(stored);
    return true;
}

} // namespace tessara::validation
