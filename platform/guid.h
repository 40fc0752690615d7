#pragma once

#include "platform/export.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessara {

/// A 16-byte identifier of a class or an interface.
struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};
using CLSID = GUID;
using IID = GUID;

constexpr bool isEqualGuid(const GUID& a, const GUID& b) {
    return a == b;
}

/// The identifier written as "6A8F0F60-2B50-11CF-8E28-0000C0DDA90D"; any other text fails to compile.
consteval GUID makeGuid(std::string_view text) {
    if (text.size() != 36)
        throw "an identifier has 36 characters";
    const auto hex = [text](std::size_t start, std::size_t digits) {
        std::uint32_t value = 0;
        for (const char c : text.substr(start, digits)) {
            const std::size_t digit = std::string_view("0123456789ABCDEF").find(c);
            if (digit == std::string_view::npos)
                throw "an identifier is written in upper-case hexadecimal";
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value;
    };
    GUID guid{hex(0, 8), static_cast<std::uint16_t>(hex(9, 4)), static_cast<std::uint16_t>(hex(14, 4))};
    for (std::size_t i = 0; i < 8; ++i)
        guid.data4[i] = static_cast<std::uint8_t>(hex((i < 2 ? 19 : 20) + 2 * i, 2));
    return guid;
}

/// The identifier in the form that `makeGuid` reads, without braces.
TS_EXPORT std::string guidText(const GUID& guid);

} // namespace tessara
