#pragma once

#include <array>

namespace tessara::mesher {

/// The integral of f over [from, to] by the three-point Gauss-Legendre rule on each of `parts` equal parts.
template <class Function>
double integrateGauss3(double from, double to, int parts, Function f) {
    struct Node {
        double position; // on [-1, 1]
        double weight;
    };
    constexpr double kSqrtThreeFifths = 0.7745966692414834;
    constexpr std::array<Node, 3> kNodes{
        {{kSqrtThreeFifths, 5.0 / 9.0}, {0.0, 8.0 / 9.0}, {-kSqrtThreeFifths, 5.0 / 9.0}}};

    const double h = (to - from) / parts;
    double sum = 0.0;
    for (int part = 0; part < parts; ++part)
        for (const Node& node : kNodes)
            sum += f(from + (part + 0.5 * (node.position + 1.0)) * h) * node.weight;
    return sum * 0.5 * h;
}

} // namespace tessara::mesher
