#pragma once

#include <TopoDS_Face.hxx>
#include <optional>

namespace tessara::host {

/// The area of a face, integrated over its own parameters to `relativeTolerance`: by Green's theorem, the integral
/// along its edges, in parameter space, of the area element integrated across from a fixed parameter. The surface is
/// evaluated as it stands, so a swept face needs no conversion to NURBS and no new curves on it. Empty where the
/// integrals do not settle, at a singular edge or surface.
std::optional<double> areaOverParameters(const TopoDS_Face& face, double relativeTolerance);

} // namespace tessara::host
