#include "framework/base/file_archive.h"

#include "platform/paths.h"

#include <bit>
#include <charconv>
#include <limits>
#include <type_traits>

namespace tessara {
namespace {

static_assert(std::endian::native == std::endian::little, "binary archives hold values as they lie in memory");

constexpr std::size_t kMaxNumberLength = 64;

bool isSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// Stops after the line break: the next value may be a character, and that may be white space.
void skipLineEnd(ArchiveFile& file) {
    while (file.skip(' ') || file.skip('\t') || file.skip('\r')) {
    }
    file.skip('\n');
}

template <class Number>
bool parseNumber(ArchiveFile& file, Number& value) {
    char word[kMaxNumberLength];
    while (isSpace(file.peek()))
        file.read(word, 1);

    std::size_t length = 0;
    for (int c = file.peek(); c != EOF && !isSpace(c); c = file.peek()) {
        if (length == kMaxNumberLength)
            return false;
        file.read(&word[length++], 1);
    }

    Number parsed{};
    const auto [end, error] = std::from_chars(word, word + length, parsed);
    if (error != std::errc() || end != word + length)
        return false;
    value = parsed;
    return true;
}

template <class Number>
char* formatNumber(char* begin, char* end, Number value) {
    if constexpr (std::is_floating_point_v<Number>)
        return std::to_chars(begin, end, value, std::chars_format::general, std::numeric_limits<Number>::max_digits10)
            .ptr;
    else
        return std::to_chars(begin, end, value).ptr;
}

} // namespace

TSFileArchive::TSFileArchive(const std::string& path, ArchiveMode mode)
    : file_(nativePath(path)), binary_(mode == ArchiveMode::Binary) {}

template <class Number>
ArchiveStatus TSFileArchive::readNumber(Number& value) {
    Number number{};
    if (!(binary_ ? file_.read(&number, sizeof number) : parseNumber(file_, number)))
        return check(false);
    if (!binary_)
        skipLineEnd(file_);
    value = number;
    return ArchiveStatus::Ok;
}

template <class Number>
bool TSFileArchive::put(Number value, char separator) {
    if (binary_)
        return file_.write({reinterpret_cast<const char*>(&value), sizeof value});
    char word[kMaxNumberLength + 1];
    char* end = formatNumber(word, word + kMaxNumberLength, value);
    *end++ = separator;
    return file_.write({word, end});
}

template <class Number>
ArchiveStatus TSFileArchive::writeLine(Number value) {
    return check(put(value, '\n'));
}

template <class Number, std::size_t N>
ArchiveStatus TSFileArchive::writeLine(const std::array<Number, N>& values) {
    bool written = true;
    for (std::size_t i = 0; written && i < N; ++i)
        written = put(values[i], i + 1 < N ? ' ' : '\n');
    return check(written);
}

ArchiveStatus TSFileArchive::readFloat(float& value) {
    return readNumber(value);
}

ArchiveStatus TSFileArchive::readDouble(double& value) {
    return readNumber(value);
}

ArchiveStatus TSFileArchive::readULong(std::uint32_t& value) {
    return readNumber(value);
}

ArchiveStatus TSFileArchive::readInt(std::int32_t& value) {
    return readNumber(value);
}

ArchiveStatus TSFileArchive::readUShort(std::uint16_t& value) {
    return readNumber(value);
}

ArchiveStatus TSFileArchive::readString(std::string& text) {
    std::uint32_t size = 0;
    if (!(binary_ ? file_.read(&size, sizeof size) : parseNumber(file_, size)))
        return check(false);
    if (!binary_)
        file_.skip(' ');

    // The size counts a terminator, which only the binary form stores.
    const std::size_t length = size > 0 ? size - 1 : 0;
    const std::size_t stored = binary_ ? size : length;
    if (stored > file_.bytesLeft())
        return check(false);
    std::string bytes(stored, '\0');
    if (!file_.read(bytes.data(), stored))
        return check(false);
    if (!binary_)
        skipLineEnd(file_);
    text = bytes.substr(0, std::min(length, bytes.find('\0')));
    return ArchiveStatus::Ok;
}

ArchiveStatus TSFileArchive::readChar(char& value) {
    if (!file_.read(&value, 1))
        return check(false);
    if (!binary_)
        skipLineEnd(file_);
    return ArchiveStatus::Ok;
}

ArchiveStatus TSFileArchive::writeFloatPair(const FloatPair& values) {
    return writeLine(values);
}

ArchiveStatus TSFileArchive::writeDoublePair(const DoublePair& values) {
    return writeLine(values);
}

ArchiveStatus TSFileArchive::writeFloatTriple(const FloatTriple& values) {
    return writeLine(values);
}

ArchiveStatus TSFileArchive::writeDoubleTriple(const DoubleTriple& values) {
    return writeLine(values);
}

ArchiveStatus TSFileArchive::writeIdSequence(const TSIdList& ids) {
    const int count = ids.count();
    bool written = put(count, count > 0 ? ' ' : '\n');
    for (int i = 0; written && i < count; ++i)
        written = put(ids.at(i), i + 1 < count ? ' ' : '\n');
    return check(written);
}

ArchiveStatus TSFileArchive::writeFloat(float value) {
    return writeLine(value);
}

ArchiveStatus TSFileArchive::writeDouble(double value) {
    return writeLine(value);
}

ArchiveStatus TSFileArchive::writeULong(std::uint32_t value) {
    return writeLine(value);
}

ArchiveStatus TSFileArchive::writeInt(std::int32_t value) {
    return writeLine(value);
}

ArchiveStatus TSFileArchive::writeUShort(std::uint16_t value) {
    return writeLine(value);
}

ArchiveStatus TSFileArchive::writeString(const char* text) {
    const std::string_view bytes = text ? text : "";
    const char terminator = binary_ ? '\0' : '\n';
    return check(put(static_cast<std::uint32_t>(bytes.size() + 1), ' ') && file_.write(bytes) &&
                 file_.write({&terminator, 1}));
}

ArchiveStatus TSFileArchive::writeChar(char value) {
    return check(file_.write({&value, 1}) && (binary_ || file_.write("\n")));
}

ArchiveStatus TSFileArchive::readIdAsPair(ValueKey& key) {
    std::uint32_t id = 0;
    const ArchiveStatus status = readULong(id);
    if (status == ArchiveStatus::Ok)
        key.init(id, 0);
    return status;
}

ArchiveStatus TSFileArchive::flush() {
    return check(file_.flush());
}

std::uint64_t TSFileArchive::valuesLeft(std::size_t bytesEach) const {
    // In text a value takes at least one character and, unless it is the last, a separator.
    return binary_ ? file_.bytesLeft() / std::max<std::size_t>(bytesEach, 1) : (file_.bytesLeft() + 1) / 2;
}

} // namespace tessara
