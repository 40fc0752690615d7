#include "services/validation/step_states.h"

#include "interfaces/archive_fields.h"

#include <algorithm>
#include <array>

namespace tessara::validation {
namespace {

/// Records of class versions up to this one carry no record version of their own and use the old layouts.
constexpr std::int32_t kLastUnversionedClass = 4;
/// The class version whose mesher kept the part as a lone id.
constexpr std::int32_t kLoneIdKeyClass = 2;

/// The record versions that the current class version writes.
constexpr std::int32_t kMesherRecord = 5;
constexpr std::int32_t kRefinerRecord = 2;
constexpr std::int32_t kOldRefinerRecord = 1;
constexpr std::int32_t kLoadTransferRecord = 6;
constexpr std::int32_t kSolverRecord = 6;
/// The record version of the older layouts of load transfer, solvers and posts.
constexpr std::int32_t kOldRecord = 5;

struct StatusLines {
    const char* mustRun;
    const char* upToDate;
};

/// By StepType.
constexpr std::array<StatusLines, kStepTypeCount> kStatusLines{{
    {"The mesher needs to be run\n", "The mesher is up-to-date\n"},
    {"Load transfer needs to be run\n", "Load transfer is up-to-date\n"},
    {"Linear-static solver needs to be run\n", "Linear-static solver is up-to-date\n"},
    {"Modal solver needs to be run\n", "Modal solver is up-to-date\n"},
    {"Thermal solver needs to be run\n", "Thermal solver is up-to-date\n"},
    {"Topological optimization solver needs to be run\n", "Topological optimization solver is up-to-date\n"},
    {"Linear-static post needs to be run\n", "Linear-static post is up-to-date\n"},
    {"Modal post needs to be run\n", "Modal post is up-to-date\n"},
    {"Thermal post needs to be run\n", "Thermal post is up-to-date\n"},
    {"Topological Optimization post needs to be run\n", "Topological Optimization post is up-to-date\n"},
    {"Mesh refiner needs to be run\n", "Mesh refiner is up-to-date\n"},
}};

/// The record version under class versions that write one, else the layout of the class version itself. An unknown
/// record version ends the load: nothing after it can be found, since records carry no length.
std::int32_t recordLayout(FieldReader& read, std::int32_t classVersion) {
    if (classVersion <= kLastUnversionedClass)
        return 0;
    std::int32_t recordVersion = 0;
    read(recordVersion);
    return recordVersion;
}

bool refuseRecord(TSArchive& archive) {
    archive.markFailed();
    return false;
}

/// The three vectors go component by component: A.x, B.x, C.x, A.y and so on.
void writeInterleaved(FieldWriter& write, const VectorSettings& vectors) {
    for (int axis = 0; axis < 3; ++axis)
        write(vectors.vectorA[axis], vectors.vectorB[axis], vectors.vectorC[axis]);
}

void readInterleaved(FieldReader& read, VectorSettings& vectors) {
    VectorSettings stored = vectors;
    for (int axis = 0; axis < 3; ++axis)
        read(stored.vectorA[axis], stored.vectorB[axis], stored.vectorC[axis]);
    if (read.require(true))
        vectors = stored;
}

void writeMaterials(FieldWriter& write, const SolverStepState& state) {
    write(state.material1, state.material2, state.material3, state.material4);
}

void readMaterials(FieldReader& read, SolverStepState& state) {
    read(state.material1, state.material2, state.material3, state.material4);
}

/// What the older solver records hold before their own fields: a word that is no longer used, and the load table.
void readOldSolverHead(FieldReader& read, SolverStepState& state) {
    read(state.needsRun);
    read.discard<std::uint32_t>();
    read(state.loadTableId);
}

} // namespace

const char* statusLineOf(StepType type, bool mustRun) {
    const StatusLines& lines = kStatusLines.at(static_cast<std::size_t>(type));
    return mustRun ? lines.mustRun : lines.upToDate;
}

bool MesherStepState::save(TSArchive& archive) const {
    FieldWriter write(archive);
    return write(kMesherRecord, needsRun, partKey, accuracy, defeatureSize, static_cast<char>(defeatureType), meshFlag);
}

bool MesherStepState::load(TSArchive& archive, std::int32_t classVersion) {
    FieldReader read(archive);
    const std::int32_t layout = recordLayout(read, classVersion);
    if (archive.failed())
        return false;
    if (layout != 0 && layout != kMesherRecord)
        return refuseRecord(archive);
    read(needsRun);
    if (classVersion == kLoneIdKeyClass) {
        std::uint32_t part = partKey.value;
        if (read(part))
            partKey = {part, 0};
    } else {
        read(partKey);
    }
    char type = static_cast<char>(defeatureType);
    read(accuracy, defeatureSize, type);
    defeatureType = static_cast<signed char>(type);
    if (layout == 0)
        meshFlag = 0;
    else
        read(meshFlag);
    return !archive.failed();
}

bool MeshRefinerStepState::save(TSArchive& archive) const {
    return FieldWriter(archive)(kRefinerRecord, needsRun, meshId, solutionStamp, watchSolution);
}

/// Stored only since class version 6, so it always starts with its record version.
bool MeshRefinerStepState::load(TSArchive& archive, std::int32_t /*classVersion*/) {
    FieldReader read(archive);
    std::int32_t recordVersion = 0;
    if (!read(recordVersion))
        return false;
    if (recordVersion != kRefinerRecord && recordVersion != kOldRefinerRecord)
        return refuseRecord(archive);
    read(needsRun, meshId, solutionStamp);
    if (recordVersion == kRefinerRecord)
        read(watchSolution);
    return !archive.failed();
}

const LoadRecord* LoadTransferStepState::findRecord(std::uint32_t loadId) const {
    const auto found = std::ranges::find(records_, loadId, &LoadRecord::loadId);
    return found == records_.end() ? nullptr : &*found;
}

bool LoadTransferStepState::save(TSArchive& archive) const {
    FieldWriter write(archive);
    write(kLoadTransferRecord, needsRun, meshId, drawingUnitSystem, static_cast<std::int32_t>(records_.size()));
    for (const LoadRecord& record : records_)
        write(record.loadId, record.value1, record.value2, record.value3, static_cast<char>(record.hasValue1),
              static_cast<char>(record.hasValue2), static_cast<char>(record.hasValue3));
    return !archive.failed();
}

bool LoadTransferStepState::load(TSArchive& archive, std::int32_t classVersion) {
    FieldReader read(archive);
    const std::int32_t layout = recordLayout(read, classVersion);
    if (archive.failed())
        return false;
    if (layout != 0 && layout != kOldRecord && layout != kLoadTransferRecord)
        return refuseRecord(archive);
    read(needsRun, meshId, drawingUnitSystem);
    if (layout != kLoadTransferRecord)
        return !archive.failed();

    // A record takes an id, three doubles and three characters.
    constexpr std::size_t kRecordBytes = sizeof(std::uint32_t) + 3 * sizeof(double) + 3;
    const std::size_t count = read.count(kRecordBytes);
    TaskVector<LoadRecord> stored;
    stored.reserve(std::max<std::size_t>(count, 1));
    for (std::size_t index = 0; index < count && !archive.failed(); ++index) {
        LoadRecord record;
        char flags[3]{};
        read(record.loadId, record.value1, record.value2, record.value3, flags[0], flags[1], flags[2]);
        record.hasValue1 = static_cast<std::uint8_t>(flags[0]);
        record.hasValue2 = static_cast<std::uint8_t>(flags[1]);
        record.hasValue3 = static_cast<std::uint8_t>(flags[2]);
        stored.push_back(record);
    }
    if (archive.failed())
        return false;
    records_ = std::move(stored);
    return true;
}

bool LinearStaticSolverStepState::save(TSArchive& archive) const {
    FieldWriter write(archive);
    write(kSolverRecord, needsRun, loadTableId);
    writeMaterials(write, *this);
    write(firstTemperature, secondTemperature, requestCount, temperatureSwitch);
    writeInterleaved(write, vectors);
    return !archive.failed();
}

bool LinearStaticSolverStepState::load(TSArchive& archive, std::int32_t classVersion) {
    FieldReader read(archive);
    const std::int32_t layout = recordLayout(read, classVersion);
    if (archive.failed())
        return false;
    if (layout == kSolverRecord) {
        read(needsRun, loadTableId);
        readMaterials(read, *this);
    } else if (layout == 0 || layout == kOldRecord) {
        readOldSolverHead(read, *this);
    } else {
        return refuseRecord(archive);
    }
    read(firstTemperature, secondTemperature, requestCount, temperatureSwitch);
    readInterleaved(read, vectors);
    return !archive.failed();
}

namespace {

bool saveSimpleSolver(TSArchive& archive, const SolverStepState& state) {
    FieldWriter write(archive);
    write(kSolverRecord, state.needsRun, state.loadTableId, state.requestCount);
    writeMaterials(write, state);
    return !archive.failed();
}

bool loadSimpleSolver(TSArchive& archive, std::int32_t classVersion, SolverStepState& state) {
    FieldReader read(archive);
    const std::int32_t layout = recordLayout(read, classVersion);
    if (archive.failed())
        return false;
    if (layout == kSolverRecord) {
        read(state.needsRun, state.loadTableId, state.requestCount);
        readMaterials(read, state);
    } else if (layout == 0 || layout == kOldRecord) {
        readOldSolverHead(read, state);
        read(state.requestCount);
    } else {
        return refuseRecord(archive);
    }
    return !archive.failed();
}

} // namespace

bool ModalSolverStepState::save(TSArchive& archive) const {
    return saveSimpleSolver(archive, *this);
}

bool ModalSolverStepState::load(TSArchive& archive, std::int32_t classVersion) {
    return loadSimpleSolver(archive, classVersion, *this);
}

bool ThermalSolverStepState::save(TSArchive& archive) const {
    return saveSimpleSolver(archive, *this);
}

bool ThermalSolverStepState::load(TSArchive& archive, std::int32_t classVersion) {
    return loadSimpleSolver(archive, classVersion, *this);
}

bool TopologySolverStepState::save(TSArchive& archive) const {
    FieldWriter write(archive);
    write(kSolverRecord, needsRun, loadTableId);
    writeMaterials(write, *this);
    write(firstTemperature, secondTemperature, requestCount, temperatureSwitch, controlValue);
    writeInterleaved(write, vectors);
    return !archive.failed();
}

/// Stored since class version 4, which alone uses the old layout.
bool TopologySolverStepState::load(TSArchive& archive, std::int32_t classVersion) {
    FieldReader read(archive);
    const std::int32_t layout = recordLayout(read, classVersion);
    if (archive.failed())
        return false;
    if (layout == kSolverRecord) {
        read(needsRun, loadTableId);
        readMaterials(read, *this);
    } else if (layout == 0 || layout == kOldRecord) {
        readOldSolverHead(read, *this);
    } else {
        return refuseRecord(archive);
    }
    read(firstTemperature, secondTemperature, requestCount, temperatureSwitch);
    if (layout == 0)
        controlValue = 0.0;
    else
        read(controlValue);
    readInterleaved(read, vectors);
    return !archive.failed();
}

namespace {

bool savePost(TSArchive& archive, std::int32_t needsRun, std::uint32_t stamp) {
    return FieldWriter(archive)(kOldRecord, needsRun, stamp);
}

bool loadPost(TSArchive& archive, std::int32_t classVersion, std::int32_t& needsRun, std::uint32_t& stamp) {
    FieldReader read(archive);
    const std::int32_t layout = recordLayout(read, classVersion);
    if (archive.failed())
        return false;
    if (layout != 0 && layout != kOldRecord)
        return refuseRecord(archive);
    return read(needsRun, stamp);
}

} // namespace

bool LinearStaticPostStepState::save(TSArchive& archive) const {
    return savePost(archive, needsRun, solutionStamp);
}

bool LinearStaticPostStepState::load(TSArchive& archive, std::int32_t classVersion) {
    return loadPost(archive, classVersion, needsRun, solutionStamp);
}

bool ModalPostStepState::save(TSArchive& archive) const {
    return savePost(archive, needsRun, modeStamp);
}

bool ModalPostStepState::load(TSArchive& archive, std::int32_t classVersion) {
    return loadPost(archive, classVersion, needsRun, modeStamp);
}

bool ThermalPostStepState::save(TSArchive& archive) const {
    return savePost(archive, needsRun, solutionStamp);
}

bool ThermalPostStepState::load(TSArchive& archive, std::int32_t classVersion) {
    return loadPost(archive, classVersion, needsRun, solutionStamp);
}

bool TopologyPostStepState::save(TSArchive& archive) const {
    return FieldWriter(archive)(kOldRecord, needsRun);
}

bool TopologyPostStepState::load(TSArchive& archive, std::int32_t classVersion) {
    FieldReader read(archive);
    const std::int32_t layout = recordLayout(read, classVersion);
    if (archive.failed())
        return false;
    if (layout != 0 && layout != kOldRecord)
        return refuseRecord(archive);
    return read(needsRun);
}

} // namespace tessara::validation
