// Reading and writing the values that geometry classes store. The archive itself remembers a failure.
#pragma once

#include "interfaces/archive.h"
#include "interfaces/xyz.h"
#include "mesher/foundation/vector3.h"

namespace tessara::mesher {

template <class... Doubles>
void writeDoubles(TSArchive& archive, Doubles... values) {
    (archive.writeDouble(values), ...);
}

template <class... Doubles>
void readDoubles(TSArchive& archive, Doubles&... values) {
    (archive.readDouble(values), ...);
}

inline Xyz readTriple(TSArchive& archive) {
    Xyz values{};
    archive.readDoubleTriple(values);
    return values;
}

inline char readByte(TSArchive& archive) {
    char value = 0;
    archive.readChar(value);
    return value;
}

} // namespace tessara::mesher
