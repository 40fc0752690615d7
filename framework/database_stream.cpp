// The stored form of a database:
//
//   -1                                            marker; older streams lack it
//   count, then (name, ids)                       groups
//   count, then (name, value, read-only)          variables
//   the last id given
//   (version, class, id, the object's data)...    the main table, ended by (0, 0, 0)
//   (version, class, id, the object's data)...    the second table, likewise
//
// A record has no length, so nothing after an object of an unknown class can be read.

#include "framework/database_imp.h"
#include "framework/object_copy.h"

#include <exception>

namespace tessara {
namespace {

constexpr std::int32_t kFormatMarker = -1;

struct RecordHeader {
    std::int32_t version = 0;
    ClassId classId = ClassId::None;
    /// 0 ends the table.
    ObjectId id = 0;
};

void writeHeader(TSArchive& archive, const RecordHeader& header) {
    archive.writeInt(header.version);
    archive.writeULong(static_cast<std::uint32_t>(header.classId));
    archive.writeULong(header.id);
}

RecordHeader readHeader(TSArchive& archive) {
    RecordHeader header;
    std::uint32_t classNumber = 0;
    archive.readInt(header.version);
    archive.readULong(classNumber);
    archive.readULong(header.id);
    header.classId = static_cast<ClassId>(classNumber);
    return header;
}

/// False when the stream could not be loaded again.
bool saveObjects(TSArchive& archive, const TSObjectStore& store, const TSClassRegistry& registry) {
    bool loadable = true;
    for (const auto& [id, object] : store.objects(Lifetime::Persistent)) {
        const ClassId classId = object->classId();
        writeHeader(archive, {registry.classVersion(classId), classId, id});
        loadable = object->save(archive) && loadable && id != 0 && registry.indexOfClass(classId) >= 0;
    }
    writeHeader(archive, {});
    return loadable;
}

} // namespace

bool TSDatabaseImp::save(TSArchive& archive) const {
    archive.writeInt(kFormatMarker);
    archive.writeInt(groups_.count());
    for (const TSGroup& group : groups_) {
        archive.writeString(group.name.c_str());
        archive.writeIdList(group.ids);
    }
    archive.writeInt(variables_.stored().count());
    for (const TSSystemVariable& variable : variables_.stored()) {
        archive.writeString(variable.name.c_str());
        archive.writeString(variable.value.c_str());
        archive.writeInt(variable.readOnly ? 1 : 0);
    }
    archive.writeULong(lastId_);

    const TSClassRegistry& registry = *qel_.getClassRegistry();
    const bool mainSaved = saveObjects(archive, main_.own.store(), registry);
    const bool secondSaved = saveObjects(archive, second_.own.store(), registry);
    return archive.flush() == ArchiveStatus::Ok && !archive.failed() && mainSaved && secondSaved;
}

bool TSDatabaseImp::load(TSArchive& archive) {
    TSEventDispatcher& dispatcher = *qel_.getEventDispatcher();
    dispatcher.suspend();
    clear();
    dispatcher.resume();
    fire(TSDatabaseEvent(TSDatabaseEvent::Phase::WillLoad));

    dispatcher.suspend();
    const bool loaded = loadContent(archive);
    if (!loaded) {
        main_.own.closeTransactions();
        second_.own.closeTransactions();
        clear();
    }
    dispatcher.resume();

    if (loaded)
        fire(TSDatabaseEvent(TSDatabaseEvent::Phase::WasLoaded));
    return loaded;
}

bool TSDatabaseImp::loadContent(TSArchive& archive) {
    try {
        return loadGroups(archive) && loadVariables(archive) && archive.readULong(lastId_) == ArchiveStatus::Ok &&
               loadObjects(archive, main_.own) && loadObjects(archive, second_.own);
    } catch (const std::exception&) {
        // A damaged size can make an object ask for more memory than there is.
        return false;
    }
}

bool TSDatabaseImp::loadGroups(TSArchive& archive) {
    std::int32_t count = 0;
    archive.readInt(count);
    if (count < 0)
        archive.readInt(count);
    if (!archive.canSupply(count))
        return false;
    for (; count > 0 && !archive.failed(); --count) {
        TSGroup group;
        archive.readString(group.name);
        archive.readIdList(group.ids);
        groups_.append(std::move(group));
    }
    return !archive.failed();
}

bool TSDatabaseImp::loadVariables(TSArchive& archive) {
    std::int32_t count = 0;
    archive.readInt(count);
    if (!archive.canSupply(count))
        return false;
    for (; count > 0 && !archive.failed(); --count) {
        TSSystemVariable variable;
        std::int32_t readOnly = 0;
        archive.readString(variable.name);
        archive.readString(variable.value);
        archive.readInt(readOnly);
        variable.readOnly = readOnly != 0;
        variables_.stored().append(std::move(variable));
    }
    return !archive.failed();
}

bool TSDatabaseImp::loadObjects(TSArchive& archive, TSObjectTable& table) {
    table.begin();
    for (RecordHeader header = readHeader(archive); !archive.failed(); header = readHeader(archive)) {
        if (header.id == 0)
            return table.commit();
        OwnedObject object = createPersistent(*qel_.getClassRegistry(), header.classId);
        if (!object)
            return false;
        object->stamp(this, header.id);
        if (!object->load(archive, header.version) || !table.add(std::move(object), Lifetime::Persistent))
            return false;
    }
    return false;
}

} // namespace tessara
