/*
 * Reads the part, then lists its volume and its entities from faces down to vertices into a
 * buffer, which is printed at the end.
 */
#include "host/cli/info_command.h"

#include "host/cli/entity_text.h"
#include "host/cli/interrupt.h"
#include "host/cli/part_read.h"

#include <iomanip>
#include <sstream>

namespace tessara::host {
namespace {

constexpr int kVolumeDigits = 9;
constexpr int kSizeDigits = 7;
constexpr int kNameWidth = 12;
constexpr int kKindWidth = 10;
constexpr int kSizeWidth = 24;

// Empty for a vertex, which has no size; the caller then sets that column's width to 0.
std::string sizeText(int dimension, double size) {
    std::ostringstream text;
    text.precision(kSizeDigits);
    if (dimension == kFaceDimension)
        text << "area " << size << " mm^2 ";
    else if (dimension == kEdgeDimension)
        text << "length " << size << " mm ";
    return text.str();
}

void listEntities(const SolidModel& model, int dimension, std::ostream& out) {
    out << '\n' << std::left;
    for (std::uint32_t number = 1; number <= model.count(dimension); ++number) {
        // Checked per entity, so that Ctrl-C also stops a long listing midway.
        throwIfInterrupted();
        const EntityDescription entity = model.describe(makeTopoid(dimension, number));
        // The name is joined into one string because `setw` pads just the next item. Its final
        // space keeps the columns apart when a long number fills the width.
        out << std::setw(kNameWidth) << dimensionName(dimension) + (" " + std::to_string(number) + " ")
            << std::setw(kKindWidth) << entity.kind << std::setw(dimension == kVertexDimension ? 0 : kSizeWidth)
            << sizeText(dimension, entity.size) << "at " << pointText(entity.point, model.size()) << '\n';
    }
}

} // namespace

void runInfo(const PartChoice& part, std::ostream& out) {
    const auto model = readSteadyPart(part).model;
    // Printing waits until the listing is complete, so an interrupt or a failed description leaves
    // no partial output.
    std::ostringstream listing;
    listing << "volume " << std::setprecision(kVolumeDigits) << model->volume() << " mm^3\n";
    for (const int dimension : {kFaceDimension, kEdgeDimension, kVertexDimension})
        listEntities(*model, dimension, listing);
    out << listing.str();
}

} // namespace tessara::host
