/*
 * Translates between UTF-8 and UTF-16 without losing bytes that do not decode. The constructor
 * takes characters off the front and stores a code from 0x10000 up as a surrogate pair. A byte
 * that does not decode becomes a lone low surrogate, which decoded text never yields, so `narrow`
 * can turn it back into that byte.
 */
#include "platform/bstr.h"

#include <bit>

namespace tessara {
namespace {

constexpr char32_t kHighSurrogate = 0xD800;
constexpr char32_t kLowSurrogate = 0xDC00;
constexpr char32_t kSurrogateEnd = 0xE000;
constexpr char32_t kFirstPaired = 0x10000;
constexpr char32_t kLastCode = 0x10FFFF;

int utf8Length(char32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < kFirstPaired ? 3 : 4;
}

/// Takes one character off the front. A byte that starts none becomes a lone low surrogate.
char32_t takeCharacter(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    const int length = std::countl_one(lead);
    char32_t code = lead & (0x7Fu >> length);
    bool valid = length >= 2 && length <= 4 && text.size() >= static_cast<std::size_t>(length);
    for (int i = 1; valid && i < length; ++i) {
        valid = (text[i] & 0xC0) == 0x80;
        code = code << 6 | (text[i] & 0x3F);
    }
    // Overlong forms fail: C0 80 decodes to 0, whose length is 1, not 2. Encoded surrogates are
    // refused too, or `narrow` would take them for stored bytes.
    valid =
        valid && utf8Length(code) == length && code <= kLastCode && (code < kHighSurrogate || code >= kSurrogateEnd);
    // A refused byte goes alone, so decoding resumes at the next one; 0xFF is stored as 0xDCFF.
    text.remove_prefix(valid ? length : 1);
    return valid || length == 0 ? code : kLowSurrogate + lead;
}

void appendUtf8(std::string& text, char32_t code) {
    const int length = utf8Length(code);
    // For length 2 the shift gives 0x3FC0, of which the cast to char keeps 0xC0.
    const unsigned leadBits = length == 1 ? 0 : 0xFF00u >> length;
    text += static_cast<char>(leadBits | code >> 6 * (length - 1));
    for (int i = length - 2; i >= 0; --i)
        text += static_cast<char>(0x80 | (code >> 6 * i & 0x3F));
}

bool isLowSurrogate(char32_t unit) {
    return unit >= kLowSurrogate && unit < kSurrogateEnd;
}

} // namespace

Bstr::Bstr(std::string_view utf8) {
    while (!utf8.empty()) {
        const char32_t code = takeCharacter(utf8);
        if (code < kFirstPaired) {
            text_ += static_cast<char16_t>(code);
        } else {
            // 0x1F600 becomes 0xD83D and 0xDE00.
            text_ += static_cast<char16_t>(kHighSurrogate + ((code - kFirstPaired) >> 10));
            text_ += static_cast<char16_t>(kLowSurrogate + (code & 0x3FF));
        }
    }
}

std::string narrow(BSTR text) {
    std::string utf8;
    for (; text && *text; ++text) {
        const char32_t unit = *text;
        // The next branch consumes both halves of a pair, so a low surrogate met here stands
        // alone.
        if (isLowSurrogate(unit))
            utf8 += static_cast<char>(unit - kLowSurrogate);
        else if (unit >= kHighSurrogate && unit < kLowSurrogate && isLowSurrogate(text[1]))
            appendUtf8(utf8, kFirstPaired + ((unit - kHighSurrogate) << 10) + (*++text - kLowSurrogate));
        else
            appendUtf8(utf8, unit);
    }
    return utf8;
}

} // namespace tessara
