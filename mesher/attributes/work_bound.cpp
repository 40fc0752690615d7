#include "mesher/attributes/work_bound.h"

#include "mesher/attributes/face_area.h"
#include "mesher/attributes/mesh_att_data.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace tessara::mesher {

namespace {

/// The triangles of a face are larger on average than the equilateral one whose sides are the element size, most of
/// all at coarse sizes, where a curved face takes few: the estimate takes 2.25 times its area, so as to stay below the
/// count made. On the 46 test parts and the examples it then counts at most 0.92 of the triangles made at slider 0 and
/// 0.57 at 1, 2 and 2.5, where the curvature and the proximity of features make the rest.
constexpr double kTriangleAreaFactor = 2.25;

/// Two figures, which are all that an estimate knows: "41 million", "2.5 million", "870000".
std::string roughly(double count) {
    constexpr double kMillion = 1e6;
    const double scale = std::pow(10.0, std::floor(std::log10(std::max(count, 1.0))) - 1.0);
    const double rounded = std::round(count / scale) * scale;
    std::array<char, 32> text{};
    if (rounded >= kMillion)
        std::snprintf(text.data(), text.size(), "%g million", rounded / kMillion);
    else
        std::snprintf(text.data(), text.size(), "%.0f", rounded);
    return text.data();
}

} // namespace

void logCount(const char* kind, const char* what, double count) {
    if (!outputEnabled())
        return;
    if (TSConsole* console = mesherConsole())
        console->print("\n %s %s: %.0f \n", kind, what, count);
    mesherOutStream() << "\n " << kind << ' ' << what << ": " << static_cast<long long>(count) << std::endl;
}

double estimateBoundaryTriangles(std::span<const QelEntity* const> faces) {
    double area = 0.0;
    for (const QelEntity* face : faces)
        if (!attributeOf(*face).isSuppressed())
            area += faceAreaAtLeast(*face);
    const double size = getMesherParameter(Parameter::ElementSize);
    return area / (kTriangleAreaFactor * std::sqrt(3.0) / 4.0 * size * size);
}

Status refuseBeyond(double count, double most, const char* what) {
    logCount("Estimated", what, count);
    if (!(count > most))
        return Status::Ok;
    if (TSConsole* console = mesherConsole())
        console->print("Too fine: asks for about %s %s on this part, more than the %s that the mesher makes\n",
                       roughly(count).c_str(), what, roughly(most).c_str());
    return fail();
}

Status stopBeyond(double made, double most, const char* what) {
    if (!(made > most))
        return Status::Ok;
    if (TSConsole* console = mesherConsole())
        console->print("Too fine: asks for more than the %s %s that the mesher makes on a part\n",
                       roughly(most).c_str(), what);
    return fail();
}

Status stopRefinementBeyond(double made, double most) {
    if (!(made > most))
        return Status::Ok;
    if (TSConsole* console = mesherConsole())
        console->print("Too fine: the refinement would make more than the %s elements that a refinement makes\n",
                       roughly(most).c_str());
    return fail();
}

} // namespace tessara::mesher
