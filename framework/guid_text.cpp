#include "framework/guid_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tessara {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
constexpr std::size_t kMaxGroupLength = 19;
constexpr std::size_t kGroupCount = 5;
constexpr std::size_t kLastGroupLength = 12;

std::string_view firstWord(std::string_view line) {
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(kWhiteSpace)));
    return line.substr(0, line.find_first_of(kWhiteSpace));
}

template <class Unsigned>
bool parseHex(std::string_view digits, Unsigned& value) {
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value, 16);
    return digits.size() <= kMaxGroupLength && result.ec == std::errc() && result.ptr == end;
}

} // namespace

std::optional<GUID> parseGuidText(std::string_view line) {
    std::string_view rest = firstWord(line);
    if (std::ranges::count(rest, '-') != kGroupCount - 1)
        return std::nullopt;
    std::array<std::string_view, kGroupCount> groups;
    for (std::string_view& group : groups) {
        group = rest.substr(0, rest.find('-'));
        rest.remove_prefix(std::min(rest.size(), group.size() + 1));
    }

    GUID guid;
    std::uint16_t firstTwoBytes = 0;
    std::uint64_t lastSixBytes = 0;
    if (!parseHex(groups[0], guid.data1) || !parseHex(groups[1], guid.data2) || !parseHex(groups[2], guid.data3) ||
        !parseHex(groups[3], firstTwoBytes) || groups[4].size() != kLastGroupLength ||
        !parseHex(groups[4], lastSixBytes))
        return std::nullopt;

    // The last eight bytes are written most significant first.
    const std::uint64_t bytes = std::uint64_t{firstTwoBytes} << 48 | lastSixBytes;
    for (std::size_t i = 0; i < guid.data4.size(); ++i)
        guid.data4[i] = static_cast<std::uint8_t>(bytes >> (56 - 8 * i));
    return guid;
}

} // namespace tessara
