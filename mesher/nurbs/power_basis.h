#pragma once

#include "mesher/nurbs/homogeneous.h"

#include <algorithm>
#include <span>
#include <vector>

// Polynomials in a local parameter on [0, 1], their coefficients stored highest power first.
namespace tessara::mesher {

/// The symmetric order x order matrix whose row i, applied to Bezier control points, gives the coefficient of
/// x^(order - 1 - i).
std::vector<double> bezierToPowerMatrix(int order);

/// For a block stored in lines of `order` vectors: multiplies every line by the order x order matrix.
void blockProductLeft(std::span<const double> matrix, int order, std::span<const Homogeneous> source,
                      std::span<Homogeneous> destination);

/// For a block of `order` lines: the same product taken across the lines.
void blockProductRight(std::span<const double> matrix, int order, std::span<const Homogeneous> source,
                       std::span<Homogeneous> destination);

/// How many derivatives an evaluation gives besides the point.
enum class DerivativeRequest { Point = 0, First = 1, Second = 2 };

/// Where a polynomial is evaluated. At the ends of its span no multiplication is needed.
enum class Local { Zero = 0, One = 1, General = 2 };

/// Horner's rule for a polynomial and its first `Derivatives` derivatives.
template <Local At, int Derivatives>
class Horner {
public:
    /// `x` is read only at a general position.
    explicit Horner(double x) : x_(x) {}

    /// The first coefficient that matters: at 0 only the lowest powers do.
    static int firstTerm(int order) { return At == Local::Zero ? std::max(0, order - 1 - Derivatives) : 0; }

    static Horner of(std::span<const Homogeneous> coefficients, double x) {
        Horner horner(x);
        const int order = static_cast<int>(coefficients.size());
        horner.value_ = coefficients[firstTerm(order)];
        for (int i = firstTerm(order) + 1; i < order; ++i)
            horner.push(coefficients[i]);
        return horner;
    }

    /// Takes the coefficient of the next lower power.
    void push(const Homogeneous& coefficient) {
        if constexpr (Derivatives >= 2)
            halfSecond_ = step(halfSecond_, first_);
        if constexpr (Derivatives >= 1)
            first_ = step(first_, value_);
        value_ = step(value_, coefficient);
    }

    const Homogeneous& value() const { return value_; }
    const Homogeneous& first() const { return first_; }
    Homogeneous second() const { return halfSecond_ * 2.0; }

private:
    Homogeneous step(const Homogeneous& sum, const Homogeneous& term) const {
        if constexpr (At == Local::Zero)
            return term;
        else if constexpr (At == Local::One)
            return sum + term;
        else
            return sum * x_ + term;
    }

    double x_;
    Homogeneous value_;
    Homogeneous first_;
    Homogeneous halfSecond_;
};

} // namespace tessara::mesher
