#pragma once

#include "interfaces/archive.h"

#include <tuple>
#include <vector>

namespace tessara {

/// An archive in memory, through which one object's state is copied into another.
///
/// Values are kept by size: all 32-bit kinds share one store. A read past the end, or from another store than the next
/// value is in, reads nothing, moves nothing and still answers Ok; only failed() tells.
class TSMemoryArchive final : public TSArchive {
public:
    ArchiveStatus readValue(TSValue& value) override;
    ArchiveStatus readFloat(float& value) override;
    ArchiveStatus readDouble(double& value) override;
    ArchiveStatus readULong(std::uint32_t& value) override;
    ArchiveStatus readInt(std::int32_t& value) override;
    ArchiveStatus readUShort(std::uint16_t& value) override;
    ArchiveStatus readString(std::string& text) override;
    ArchiveStatus readChar(char& value) override;

    ArchiveStatus writeValue(const TSValue& value) override;
    ArchiveStatus writeFloat(float value) override;
    ArchiveStatus writeDouble(double value) override;
    ArchiveStatus writeULong(std::uint32_t value) override;
    ArchiveStatus writeInt(std::int32_t value) override;
    ArchiveStatus writeUShort(std::uint16_t value) override;
    ArchiveStatus writeString(const char* text) override;
    ArchiveStatus writeChar(char value) override;

    /// Whether every value written has been read.
    bool atEnd() const { return cursor_ == index_.size(); }

    /// Frees everything and starts empty.
    void reset();

private:
    enum StoreId : std::uint8_t { Bytes, Shorts, Words, Doubles, Strings };

    template <class T>
    struct Store {
        std::vector<T> items;
        std::size_t cursor = 0;
    };

    std::uint64_t valuesLeft(std::size_t) const override { return index_.size() - cursor_; }

    template <StoreId Id, class T>
    ArchiveStatus put(T value);
    template <StoreId Id, class T>
    ArchiveStatus take(T& value);

    std::tuple<Store<char>, Store<std::uint16_t>, Store<std::uint32_t>, Store<double>, Store<std::string>> stores_;
    /// The store of every value, in the order of writing.
    std::vector<StoreId> index_;
    std::size_t cursor_ = 0;
};

} // namespace tessara
