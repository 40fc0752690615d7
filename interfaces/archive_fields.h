#pragma once

// Reads and writes the fields of a record by their types, so that one list of fields serves `save` and `load`.

#include "interfaces/archive.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tessara {

/// Stored as an int.
template <class T>
concept StoredAsInt = std::same_as<T, bool> || std::same_as<T, std::int8_t> || std::same_as<T, std::uint8_t> ||
    std::same_as<T, std::int32_t> || std::is_enum_v<T>;

/// `write(a, b, c)` appends the values in order. A vector is its count and its items; an optional is a character that
/// says whether the value follows.
class FieldWriter {
public:
    explicit FieldWriter(TSArchive& archive) : archive_(archive) {}

    /// False once anything has failed on the archive.
    template <class... Fields>
    bool operator()(const Fields&... fields) {
        (write(fields), ...);
        return !archive_.failed();
    }

private:
    template <StoredAsInt T>
    void write(T value) {
        archive_.writeInt(static_cast<std::int32_t>(value));
    }
    void write(char value) { archive_.writeChar(value); }
    void write(std::uint16_t value) { archive_.writeUShort(value); }
    void write(std::uint32_t value) { archive_.writeULong(value); }
    void write(double value) { archive_.writeDouble(value); }
    void write(const std::string& text) { archive_.writeString(text.c_str()); }
    void write(const ValueKey& key) { archive_.writeIdPair(key); }
    void write(const TSIdList& ids) { archive_.writeIdList(ids); }
    template <class T, std::size_t N>
    void write(const std::array<T, N>& items) {
        for (const T& item : items)
            write(item);
    }
    template <class T, class Allocator>
    void write(const std::vector<T, Allocator>& items) {
        write(static_cast<std::int32_t>(items.size()));
        for (const T& item : items)
            write(item);
    }
    template <class T>
    void write(const std::optional<T>& value) {
        write(static_cast<char>(value.has_value()));
        if (value)
            write(*value);
    }

    TSArchive& archive_;
};

/// Reads what a FieldWriter wrote. Nothing is read after the first failure, and no stored count sizes anything before
/// the archive has confirmed that so much can follow.
class FieldReader {
public:
    explicit FieldReader(TSArchive& archive) : archive_(archive) {}

    /// False once anything has failed on the archive.
    template <class... Fields>
    bool operator()(Fields&... fields) {
        return !archive_.failed() && ((read(fields), !archive_.failed()) && ...);
    }

    /// Reads past values that an older record holds.
    template <class... Fields>
    bool discard() {
        return (discardOne<Fields>() && ...);
    }

    /// The length of a sequence whose items take at least `bytesEach` bytes; 0 after a failure.
    std::size_t count(std::size_t bytesEach) {
        std::int32_t stored = 0;
        return (*this)(stored) && archive_.canSupply(stored, bytesEach) ? stored : 0;
    }

    /// Fails the archive unless what was read makes sense.
    bool require(bool condition) {
        if (!condition)
            archive_.markFailed();
        return !archive_.failed();
    }

private:
    template <StoredAsInt T>
    void read(T& value) {
        if (std::int32_t stored = 0; archive_.readInt(stored) == ArchiveStatus::Ok)
            value = static_cast<T>(stored);
    }
    void read(char& value) { archive_.readChar(value); }
    void read(std::uint16_t& value) { archive_.readUShort(value); }
    void read(std::uint32_t& value) { archive_.readULong(value); }
    void read(double& value) { archive_.readDouble(value); }
    void read(std::string& text) { archive_.readString(text); }
    void read(ValueKey& key) { archive_.readIdPair(key); }
    void read(TSIdList& ids) { archive_.readIdList(ids); }
    template <class T, std::size_t N>
    void read(std::array<T, N>& items) {
        for (T& item : items)
            read(item);
    }
    template <class T, class Allocator>
    void read(std::vector<T, Allocator>& items) {
        items.assign(count(std::is_arithmetic_v<T> ? sizeof(T) : sizeof(std::int32_t)), T());
        for (T& item : items)
            if (!(*this)(item))
                return;
    }
    template <class T>
    void read(std::optional<T>& value) {
        char present = 0;
        read(present);
        value.reset();
        if (present)
            read(value.emplace());
    }

    template <class Field>
    bool discardOne() {
        Field field{};
        return (*this)(field);
    }

    TSArchive& archive_;
};

} // namespace tessara
