/*
 * Builds the matrix that turns Bezier control points into power coefficients and applies it to a
 * block along its lines or across them.
 */
#include "mesher/nurbs/power_basis.h"

#include "mesher/nurbs/kernel_arrays.h"

#include <cmath>

namespace tessara::mesher {

std::vector<double> bezierToPowerMatrix(int order) {
    const int n = order - 1;
    const std::vector<double> factorial = factorials(n);
    std::vector<double> matrix(static_cast<std::size_t>(order) * order);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
            // Entries with i + j > n stay zero. Order 3 gives the rows 1 -2 1, -2 2 0 and 1 0 0.
            // Rounding removes division error, as a multinomial is an integer.
            const double multinomial = factorial[n] / (factorial[i] * factorial[j] * factorial[n - i - j]);
            matrix[i * order + j] = paritySign(n - i - j) * std::round(multinomial);
        }
    return matrix;
}

void blockProductLeft(std::span<const double> matrix, int order, std::span<const Homogeneous> source,
                      std::span<Homogeneous> destination) {
    // matVecProduct adds to its output, so it must start at zero; source and destination therefore
    // must not overlap.
    zeroReals(destination);
    for (std::size_t line = 0; line < source.size(); line += order)
        matVecProduct(matrix, source.subspan(line, order), destination.subspan(line, order));
}

void blockProductRight(std::span<const double> matrix, int order, std::span<const Homogeneous> source,
                       std::span<Homogeneous> destination) {
    zeroReals(destination);
    const int lineLength = static_cast<int>(source.size()) / order;
    for (int to = 0; to < order; ++to)
        for (int from = 0; from < order; ++from)
            for (int i = 0; i < lineLength; ++i) {
                // Line `to` collects all source lines, weighted by column `to` of the matrix.
                Homogeneous& sum = destination[to * lineLength + i];
                sum = sum + source[from * lineLength + i] * matrix[from * order + to];
            }
}

} // namespace tessara::mesher
