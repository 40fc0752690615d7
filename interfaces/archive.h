#pragma once

#include "interfaces/id_list.h"
#include "interfaces/value_key.h"
#include "interfaces/value_traits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tessara {

enum class ArchiveStatus { Ok = 0, Unsupported = 1, Failed = 2 };

/// The typed value stream through which objects and databases are saved and loaded. Values carry no tags: they must
/// be read in the order and with the kinds in which they were written.
///
/// A read that fails leaves its target alone, and the archive remembers every failure. So `save` and `load` need not
/// check each value: they end with `return !archive.failed();`. A stored count is checked with canSupply() before it
/// sizes anything.
class TSArchive {
public:
    using FloatPair = std::array<float, 2>;
    using DoublePair = std::array<double, 2>;
    using FloatTriple = std::array<float, 3>;
    using DoubleTriple = std::array<double, 3>;

    /// The archive's owner sets these to say how the values of keyed tables are stored; they answer true on success.
    bool (*readHook)(TSArchive&, TSValue&) = nullptr;
    bool (*writeHook)(TSArchive&, const TSValue&) = nullptr;

    virtual ~TSArchive() = default;

    virtual ArchiveStatus readValue(TSValue& value) { return check(readHook && readHook(*this, value)); }
    virtual ArchiveStatus readIdPair(ValueKey& key) {
        std::array<std::uint32_t, 2> words{key.value, key.companion};
        const ArchiveStatus status = readEach(words, &TSArchive::readULong);
        key = {words[0], words[1]};
        return status;
    }
    virtual ArchiveStatus readFloatPair(FloatPair& values) { return readEach(values, &TSArchive::readFloat); }
    virtual ArchiveStatus readDoublePair(DoublePair& values) { return readEach(values, &TSArchive::readDouble); }
    virtual ArchiveStatus readFloatPairAlt(FloatPair& values) { return readFloatPair(values); }
    virtual ArchiveStatus readDoublePairAlt(DoublePair& values) { return readDoublePair(values); }
    virtual ArchiveStatus readFloatTriple(FloatTriple& values) { return readEach(values, &TSArchive::readFloat); }
    virtual ArchiveStatus readDoubleTriple(DoubleTriple& values) { return readEach(values, &TSArchive::readDouble); }
    virtual ArchiveStatus readFloatTripleAlt(FloatTriple& values) { return readFloatTriple(values); }
    virtual ArchiveStatus readDoubleTripleAlt(DoubleTriple& values) { return readDoubleTriple(values); }
    /// Replaces the list by the stored one, repeated ids included.
    virtual ArchiveStatus readIdSequence(TSIdList& ids) {
        ids.reset();
        std::int32_t count = 0;
        if (readInt(count) != ArchiveStatus::Ok || !canSupply(count))
            return ArchiveStatus::Failed;
        for (std::uint32_t id = 0; count > 0; --count) {
            if (readULong(id) != ArchiveStatus::Ok)
                return ArchiveStatus::Failed;
            ids.add(id, true);
        }
        return ArchiveStatus::Ok;
    }
    /// Replaces the list by the stored one, each id once.
    virtual ArchiveStatus readIdList(TSIdList& ids) {
        const ArchiveStatus status = readIdSequence(ids);
        ids.dropDuplicates();
        return status;
    }
    virtual ArchiveStatus readFloat(float& value) = 0;
    virtual ArchiveStatus readDouble(double& value) = 0;
    virtual ArchiveStatus readULong(std::uint32_t& value) = 0;
    virtual ArchiveStatus readUInt(std::uint32_t& value) { return readULong(value); }
    virtual ArchiveStatus readInt(std::int32_t& value) = 0;
    virtual ArchiveStatus readUShort(std::uint16_t& value) = 0;
    virtual ArchiveStatus readString(std::string& text) = 0;
    virtual ArchiveStatus readChar(char& value) = 0;
    virtual ArchiveStatus readCharAlt(char& value) { return readChar(value); }

    virtual ArchiveStatus writeValue(const TSValue& value) { return check(writeHook && writeHook(*this, value)); }
    virtual ArchiveStatus writeIdPair(const ValueKey& key) {
        return writeEach(std::array{key.value, key.companion}, &TSArchive::writeULong);
    }
    virtual ArchiveStatus writeFloatPair(const FloatPair& values) { return writeEach(values, &TSArchive::writeFloat); }
    virtual ArchiveStatus writeDoublePair(const DoublePair& values) {
        return writeEach(values, &TSArchive::writeDouble);
    }
    virtual ArchiveStatus writeFloatPairAlt(const FloatPair& values) { return writeFloatPair(values); }
    virtual ArchiveStatus writeDoublePairAlt(const DoublePair& values) { return writeDoublePair(values); }
    virtual ArchiveStatus writeFloatTriple(const FloatTriple& values) {
        return writeEach(values, &TSArchive::writeFloat);
    }
    virtual ArchiveStatus writeDoubleTriple(const DoubleTriple& values) {
        return writeEach(values, &TSArchive::writeDouble);
    }
    virtual ArchiveStatus writeFloatTripleAlt(const FloatTriple& values) { return writeFloatTriple(values); }
    virtual ArchiveStatus writeDoubleTripleAlt(const DoubleTriple& values) { return writeDoubleTriple(values); }
    virtual ArchiveStatus writeIdSequence(const TSIdList& ids) {
        return writeInt(ids.count()) == ArchiveStatus::Ok ? writeEach(ids, &TSArchive::writeULong)
                                                          : ArchiveStatus::Failed;
    }
    virtual ArchiveStatus writeIdList(const TSIdList& ids) { return writeIdSequence(ids); }
    virtual ArchiveStatus writeFloat(float value) = 0;
    virtual ArchiveStatus writeDouble(double value) = 0;
    virtual ArchiveStatus writeULong(std::uint32_t value) = 0;
    virtual ArchiveStatus writeUInt(std::uint32_t value) { return writeULong(value); }
    virtual ArchiveStatus writeInt(std::int32_t value) = 0;
    virtual ArchiveStatus writeUShort(std::uint16_t value) = 0;
    /// A null text is written as the empty one.
    virtual ArchiveStatus writeString(const char* text) = 0;
    virtual ArchiveStatus writeChar(char value) = 0;
    virtual ArchiveStatus writeCharAlt(char value) { return writeChar(value); }

    /// Reads a key of the older form, a lone id, as (id, 0).
    virtual ArchiveStatus readIdAsPair(ValueKey&) {
        markFailed();
        return ArchiveStatus::Unsupported;
    }

    /// Hands what has been written to the medium, which may only then refuse it.
    virtual ArchiveStatus flush() { return ArchiveStatus::Ok; }

    /// Whether the rest of the archive is long enough for `count` values of `bytesEach` bytes in binary form.
    /// An impossible count, a negative one too, is remembered as a failure.
    bool canSupply(std::int64_t count, std::size_t bytesEach = sizeof(std::uint32_t)) {
        return check(count >= 0 && static_cast<std::uint64_t>(count) <= valuesLeft(bytesEach)) == ArchiveStatus::Ok;
    }

    bool failed() const { return failed_; }
    /// For a reader that finds a value which cannot be right.
    void markFailed() { failed_ = true; }

protected:
    /// An upper bound on the number of values of that size that can still be read.
    virtual std::uint64_t valuesLeft(std::size_t bytesEach) const = 0;

    ArchiveStatus check(bool succeeded) {
        if (!succeeded)
            markFailed();
        return succeeded ? ArchiveStatus::Ok : ArchiveStatus::Failed;
    }
    void forgetFailure() { failed_ = false; }

private:
    template <class T, std::size_t N>
    ArchiveStatus readEach(std::array<T, N>& values, ArchiveStatus (TSArchive::*read)(T&)) {
        std::array<T, N> members = values;
        for (T& member : members)
            if ((this->*read)(member) != ArchiveStatus::Ok)
                return ArchiveStatus::Failed;
        values = members;
        return ArchiveStatus::Ok;
    }

    template <class Values, class T>
    ArchiveStatus writeEach(const Values& values, ArchiveStatus (TSArchive::*write)(T)) {
        for (const T member : values)
            if ((this->*write)(member) != ArchiveStatus::Ok)
                return ArchiveStatus::Failed;
        return ArchiveStatus::Ok;
    }

    bool failed_ = false;
};

} // namespace tessara
