#include "framework/base/memory_archive.h"

#include <bit>
#include <utility>

namespace tessara {

template <TSMemoryArchive::StoreId Id, class T>
ArchiveStatus TSMemoryArchive::put(T value) {
    if constexpr (Id == Words)
        std::get<Id>(stores_).items.push_back(std::bit_cast<std::uint32_t>(value));
    else
        std::get<Id>(stores_).items.push_back(std::move(value));
    index_.push_back(Id);
    return ArchiveStatus::Ok;
}

template <TSMemoryArchive::StoreId Id, class T>
ArchiveStatus TSMemoryArchive::take(T& value) {
    if (atEnd() || index_[cursor_] != Id) {
        markFailed();
        return ArchiveStatus::Ok;
    }
    auto& store = std::get<Id>(stores_);
    if constexpr (Id == Words)
        value = std::bit_cast<T>(store.items[store.cursor]);
    else
        value = std::move(store.items[store.cursor]);
    ++store.cursor;
    ++cursor_;
    return ArchiveStatus::Ok;
}

ArchiveStatus TSMemoryArchive::readValue(TSValue& value) {
    std::uint32_t word = value.get();
    const ArchiveStatus status = readULong(word);
    value.set(word);
    return status;
}

ArchiveStatus TSMemoryArchive::readFloat(float& value) {
    return take<Words>(value);
}

ArchiveStatus TSMemoryArchive::readDouble(double& value) {
    return take<Doubles>(value);
}

ArchiveStatus TSMemoryArchive::readULong(std::uint32_t& value) {
    return take<Words>(value);
}

ArchiveStatus TSMemoryArchive::readInt(std::int32_t& value) {
    return take<Words>(value);
}

ArchiveStatus TSMemoryArchive::readUShort(std::uint16_t& value) {
    return take<Shorts>(value);
}

ArchiveStatus TSMemoryArchive::readString(std::string& text) {
    return take<Strings>(text);
}

ArchiveStatus TSMemoryArchive::readChar(char& value) {
    return take<Bytes>(value);
}

ArchiveStatus TSMemoryArchive::writeValue(const TSValue& value) {
    return writeULong(value.get());
}

ArchiveStatus TSMemoryArchive::writeFloat(float value) {
    return put<Words>(value);
}

ArchiveStatus TSMemoryArchive::writeDouble(double value) {
    return put<Doubles>(value);
}

ArchiveStatus TSMemoryArchive::writeULong(std::uint32_t value) {
    return put<Words>(value);
}

ArchiveStatus TSMemoryArchive::writeInt(std::int32_t value) {
    return put<Words>(value);
}

ArchiveStatus TSMemoryArchive::writeUShort(std::uint16_t value) {
    return put<Shorts>(value);
}

ArchiveStatus TSMemoryArchive::writeString(const char* text) {
    return put<Strings>(std::string(text ? text : ""));
}

ArchiveStatus TSMemoryArchive::writeChar(char value) {
    return put<Bytes>(value);
}

void TSMemoryArchive::reset() {
    stores_ = decltype(stores_)();
    index_ = std::vector<StoreId>();
    cursor_ = 0;
    forgetFailure();
}

} // namespace tessara
