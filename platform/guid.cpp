/*
 * Formats an identifier as upper-case hexadecimal in groups of 8, 4, 4, 4 and 12 digits.
 */
#include "platform/guid.h"

#include <cstdio>

namespace tessara {

std::string guidText(const GUID& guid) {
    const auto& b = guid.data4;
    // 32 digits, 4 hyphens and the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.data1, guid.data2,
                  guid.data3, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    return text;
}

} // namespace tessara
