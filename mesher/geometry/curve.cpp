/*
 * Writes and reads back a curve's two flags, one character each, in an order both sides must
 * share.
 */
#include "mesher/geometry/curve.h"

#include "mesher/geometry/archive_values.h"

namespace tessara::mesher {

bool Curve::save(TSArchive& archive) const {
    archive.writeChar(closed_ ? 1 : 0);
    archive.writeChar(sense_ ? 1 : 0);
    return !archive.failed();
}

bool Curve::restore(TSArchive& archive, int /*version*/) {
    // Only the lowest bit counts, so 2 gives false here, whereas any nonzero sense is true.
    closed_ = (readByte(archive) & 1) != 0;
    sense_ = readByte(archive) != 0;
    // Even on failure, both flags have already been overwritten.
    return !archive.failed();
}

int Curve::list(PrintFunction print) const {
    return print("Curve::list\n");
}

void Curve::copyFlags(const Curve& other) {
    closed_ = other.closed_;
    sense_ = other.sense_;
}

} // namespace tessara::mesher
