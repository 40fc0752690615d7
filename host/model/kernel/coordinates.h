/*
 * Converts between the kernel's points or directions and the engine's Xyz, keeping the coordinates
 * unchanged and in x, y, z order.
 */
#pragma once

#include "interfaces/xyz.h"

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

namespace tessara::host {

inline Xyz toXyz(const gp_Pnt& point) {
    return {point.X(), point.Y(), point.Z()};
}

inline Xyz toXyz(const gp_Dir& direction) {
    return {direction.X(), direction.Y(), direction.Z()};
}

inline gp_Pnt toPoint(const Xyz& point) {
    return {point[0], point[1], point[2]};
}

} // namespace tessara::host
