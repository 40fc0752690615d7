#pragma once

// A result over a mesh as a picture for a report.

#include "interfaces/mesh.h"
#include "interfaces/xyz.h"

#include <span>
#include <string>

namespace tessara::host {

/// A nodal result and what its legend says.
struct PicturedResult {
    std::string name;
    /// Empty for a pure number.
    std::string unit;
    /// A line under the name, such as a mode's frequency; may be empty.
    std::string note;
    /// One value for each node of the mesh, in `unit`. Borrowed.
    std::span<const double> values;
    /// The ends of the colour scale.
    double minimum = 0;
    double maximum = 0;
    /// For safety factors: the minimum gets the colour that otherwise marks the maximum.
    bool lowIsCritical = false;
};

enum class PictureDisplay {
    /// The whole part.
    Faces,
    /// The part without what lies on the side that the normal points to.
    Cut,
    /// The plane's section alone, inside the part's edges.
    Section,
    /// The material whose value lies in the band, inside the part's edges.
    Band,
};

struct PictureView {
    PictureDisplay display = PictureDisplay::Faces;
    /// The plane of a cut or a section, in the mesh's coordinates. The normal may have any length but 0.
    Xyz point{};
    Xyz normal{};
    /// The band, in the result's unit.
    double low = 0;
    double high = 0;
};

/// The part is seen from the front, the right and above, and fills a frame of this size beside the legend. A cut is
/// seen from the side its cap faces, and a section from the side that sees it best; what a cut leaves fills the frame.
inline constexpr int kPartFrameWidth = 960;
inline constexpr int kPartFrameHeight = 720;

/// The bytes of a PNG file, the same for the same input. The values from minimum to maximum fall into ten colour bands
/// of equal width; values beyond the ends take the end bands. A band is shaded in the colour of the scale's band in
/// which its middle lies, and the legend gives its ends instead of the scale. The servers must be registered, as they
/// are while an engine session lasts. A plane that misses the part or a band that holds nothing gives the part's
/// edges and a remark. Throws std::runtime_error for an empty mesh, values that do not match its nodes, a zero
/// normal, a band whose low end lies above its high end, or a display-model server that is not to be had.
std::string drawPicture(const ITSMesh& mesh, const PicturedResult& result, const PictureView& view = {});

} // namespace tessara::host
