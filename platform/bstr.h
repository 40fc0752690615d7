#pragma once

#include "platform/export.h"

#include <string>
#include <string_view>

namespace tessara {

/// A terminated UTF-16 text as interfaces pass it. Null stands for the empty text.
using BSTR = const char16_t*;

/// Owns a `BSTR`. Bytes that are not UTF-8, as a file name may hold, survive the way there and back.
class TS_EXPORT Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::string_view utf8);

    BSTR get() const { return text_.c_str(); }

private:
    std::u16string text_;
};

/// The text in UTF-8, the 8-bit code of this platform.
TS_EXPORT std::string narrow(BSTR text);

} // namespace tessara
