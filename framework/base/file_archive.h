#pragma once

#include "framework/base/archive_file.h"
#include "interfaces/archive.h"

namespace tessara {

enum class ArchiveMode { Text = 0, Binary = 1 };

/// An archive in a file, read or written from its beginning. An existing file is not truncated: save to a fresh one.
///
/// Binary: raw little-endian values; a string is its length plus one, the text and a zero; a list is its count and ids.
/// Text: a value, pair, triple or list to a line, with digits enough to give back every number exactly; a string is its
/// length plus one, a blank and the text.
class TSFileArchive final : public TSArchive {
public:
    TSFileArchive(const std::string& path, ArchiveMode mode);

    ArchiveStatus readFloat(float& value) override;
    ArchiveStatus readDouble(double& value) override;
    ArchiveStatus readULong(std::uint32_t& value) override;
    ArchiveStatus readInt(std::int32_t& value) override;
    ArchiveStatus readUShort(std::uint16_t& value) override;
    ArchiveStatus readString(std::string& text) override;
    ArchiveStatus readChar(char& value) override;

    ArchiveStatus writeFloatPair(const FloatPair& values) override;
    ArchiveStatus writeDoublePair(const DoublePair& values) override;
    ArchiveStatus writeFloatTriple(const FloatTriple& values) override;
    ArchiveStatus writeDoubleTriple(const DoubleTriple& values) override;
    ArchiveStatus writeIdSequence(const TSIdList& ids) override;
    ArchiveStatus writeFloat(float value) override;
    ArchiveStatus writeDouble(double value) override;
    ArchiveStatus writeULong(std::uint32_t value) override;
    ArchiveStatus writeInt(std::int32_t value) override;
    ArchiveStatus writeUShort(std::uint16_t value) override;
    ArchiveStatus writeString(const char* text) override;
    ArchiveStatus writeChar(char value) override;

    ArchiveStatus readIdAsPair(ValueKey& key) override;
    ArchiveStatus flush() override;

private:
    std::uint64_t valuesLeft(std::size_t bytesEach) const override;

    template <class Number>
    ArchiveStatus readNumber(Number& value);
    template <class Number>
    ArchiveStatus writeLine(Number value);
    template <class Number, std::size_t N>
    ArchiveStatus writeLine(const std::array<Number, N>& values);
    /// In text mode `separator` follows the number.
    template <class Number>
    bool put(Number value, char separator);

    ArchiveFile file_;
    bool binary_;
};

} // namespace tessara
