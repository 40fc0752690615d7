/*
 * Does dense vector and matrix arithmetic directly in memory that the caller owns. The plain sums
 * and dot products run through the strided loops with a stride of 1, and the matrix products are
 * built from those. Both solvers view the caller's block as a System, reduce it column by column
 * to an upper triangle, then substitute back, so the solutions replace the right-hand sides. One
 * scales and exchanges rows first, the other takes the pivots as they stand. Either can return
 * false with the block already partly overwritten.
 */
#include "mesher/foundation/dense.h"

#include "mesher/foundation/vector3.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {
namespace {

// Serves as an absolute bound on entries of x in matTransposedVec, but as a ratio to the largest
// diagonal element in solveByElimination.
constexpr double kNegligible = 1e-32;

int lengthOf(ConstDoubles values) {
    return static_cast<int>(values.size());
}

/// A system of n equations, followed by its right-hand sides.
struct System {
    Doubles block;
    // The step from one column to the next; it may exceed n when the block is padded.
    int ld;
    int n;
    // Counts the coefficients and the right-hand sides together, so row operations reach both.
    int columns;

    // Const methods can still write, because the span only refers to the caller's block.
    double& operator()(int row, int column) const { return block[row + column * ld]; }

    void appendIdentity() const {
        for (int column = 0; column < n; ++column)
            for (int row = 0; row < n; ++row)
                (*this)(row, n + column) = row == column ? 1 : 0;
    }

    /// Scales each row so that its largest coefficient is 1.
    void equilibrate() const {
        constexpr double kVanishing = 1e-20;
        constexpr double kStandInDiagonal = 1e20;
        for (int row = 0; row < n; ++row) {
            double largest = 0;
            for (int column = 0; column < n; ++column)
                largest = std::max(largest, std::abs((*this)(row, column)));
            if (largest <= kVanishing)
                largest = (*this)(row, row) = kStandInDiagonal;
            // The right-hand sides are scaled with the coefficients, which keeps the solution
            // unchanged.
            vecScaleStrided(block.subspan(row), ld, columns, 1 / largest);
        }
    }

    /// Brings the largest entry at or below the diagonal onto it; the first one wins a tie.
    void choosePivot(int j) const {
        int pivot = j;
        for (int row = j + 1; row < n; ++row)
            if (std::abs((*this)(row, j)) > std::abs((*this)(pivot, j)))
                pivot = row;
        // Entries left of column j are never read again and can stay behind. Right-hand sides move
        // with their row, so solutions need no reordering afterwards.
        for (int column = j; column < columns; ++column)
            std::swap((*this)(j, column), (*this)(pivot, column));
    }

    /// Divides row j by its pivot and takes it out of the rows below. Column j itself is not read again.
    void eliminate(int j) const {
        // The pivot itself keeps its old value, though later steps treat it as 1. Dividing must
        // come before the subtraction below, which uses the scaled row.
        for (int column = j + 1; column < columns; ++column)
            (*this)(j, column) /= (*this)(j, j);
        for (int row = j + 1; row < n; ++row)
            if (const double factor = (*this)(row, j); factor != 0)
                for (int column = j + 1; column < columns; ++column)
                    (*this)(row, column) -= factor * (*this)(j, column);
    }

    // Works upwards from the last row, which elimination has already solved. For 2x + y = 3 and x
    // + 3y = 5, elimination leaves x + 0.5y = 1.5 and y = 1.4, and this step gives x = 1.5 - 0.7 =
    // 0.8.
    void substituteBack() const {
        for (int column = n; column < columns; ++column)
            for (int row = n - 2; row >= 0; --row) {
                double known = 0;
                for (int later = row + 1; later < n; ++later)
                    known += (*this)(row, later) * (*this)(later, column);
                (*this)(row, column) -= known;
            }
    }
};

/// Stores or adds `term(row, column)` in each element of C.
template <class Term>
void fillProduct(Doubles c, int ldc, int rows, int columns, Product product, Term term) {
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            double& element = c[row + column * ldc];
            // When overwriting, the old element is not used, so an uninitialised or not-a-number
            // value leaves no trace.
            element = (product == Product::Accumulate ? element : 0) + term(row, column);
        }
}

} // namespace

void vecZero(Doubles a) {
    std::ranges::fill(a, 0.0);
}
void vecCopy(ConstDoubles a, Doubles b) {
    std::ranges::copy(a, b.begin());
}

void vecSub(ConstDoubles a, ConstDoubles b, Doubles c) {
    for (std::size_t i = 0; i < a.size(); ++i)
        c[i] = a[i] - b[i];
}

// Works in place because each index is read before it is written.
void vecSubInPlace(Doubles a, ConstDoubles b) {
    vecSub(a, b, a);
}
void vecAddInPlace(Doubles a, ConstDoubles b) {
    vecAxpy(a, b, 1);
}
void vecAxpy(Doubles a, ConstDoubles b, double s) {
    vecAxpyStrided(a, 1, b, 1, lengthOf(a), s);
}

void vecAxpyStrided(Doubles a, int strideA, ConstDoubles b, int strideB, int n, double s) {
    for (int i = 0; i < n; ++i)
        a[i * strideA] += s * b[i * strideB];
}

double vecDot(ConstDoubles a, ConstDoubles b) {
    return vecDotStrided(a, 1, b, 1, lengthOf(a));
}

double vecDotStrided(ConstDoubles a, int strideA, ConstDoubles b, int strideB, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += a[i * strideA] * b[i * strideB];
    return sum;
}

// The product is complete before c is written, so c may be the same storage as a or b.
void vecCross(std::span<const double, 3> a, std::span<const double, 3> b, std::span<double, 3> c) {
    vecCopy(Vector3(a[0], a[1], a[2]).cross({b[0], b[1], b[2]}).copyOut(), c);
}

void vecScaleInto(ConstDoubles a, Doubles b, double s) {
    for (std::size_t i = 0; i < a.size(); ++i)
        b[i] = s * a[i];
}

void vecScaleInPlace(Doubles a, double s) {
    vecScaleInto(a, a, s);
}

void vecScaleStrided(Doubles a, int stride, int n, double s) {
    for (int i = 0; i < n; ++i)
        a[i * stride] *= s;
}

// Adds up the columns of A weighted by x. As y is cleared first, it must not share storage with A
// or x.
void matVecColumnMajor(ConstDoubles a, ConstDoubles x, Doubles y) {
    vecZero(y);
    for (std::size_t column = 0; column < x.size(); ++column)
        vecAxpy(y, a.subspan(column * y.size()), x[column]);
}

void matTransposedVec(ConstDoubles a, ConstDoubles x, Doubles y, Product product) {
    if (product == Product::Overwrite)
        vecZero(y);
    // An entry that is not a number is not negligible: skipping it would hide it from the result.
    for (int row = 0; row < lengthOf(x) && !y.empty(); ++row)
        if (!(std::abs(x[row]) < kNegligible))
            vecAxpyStrided(y, 1, a.subspan(row), lengthOf(x), lengthOf(y), x[row]);
}

void matMulTransposedB(ConstDoubles a, ConstDoubles b, Doubles c, int lda, int ldb, int ldc, int rows, int columns,
                       int inner, Product product) {
    fillProduct(c, ldc, rows, columns, product, [&](int row, int column) {
        // Rows of A and B are not contiguous, hence the strides. Without inner columns the term is
        // 0 and no subspan is formed.
        return inner > 0 ? vecDotStrided(a.subspan(row), lda, b.subspan(column), ldb, inner) : 0;
    });
}

void matMulTransposedA(ConstDoubles a, ConstDoubles b, Doubles c, int lda, int ldb, int ldc, int rows, int columns,
                       int inner, Product product) {
    fillProduct(c, ldc, rows, columns, product, [&](int row, int column) {
        return inner > 0 ? vecDot(a.subspan(row * lda, inner), b.subspan(column * ldb, inner)) : 0;
    });
}

bool gaussJordan(Doubles block, int ld, int n, int rightHandSides) {
    if (n <= 0)
        return false;
    const System system{block, ld, n, rightHandSides < 0 ? 2 * n : n + rightHandSides};
    // The identity must be in place before the rows are scaled; otherwise the result would be the
    // inverse of the scaled matrix.
    if (rightHandSides < 0)
        system.appendIdentity();
    system.equilibrate();
    if (n == 1)
        return false;
    for (int j = 0; j < n; ++j) {
        system.choosePivot(j);
        // Written as a negation so that a pivot that is not a number is refused too.
        if (!(std::abs(system(j, j)) > 0))
            return false;
        system.eliminate(j);
    }
    system.substituteBack();
    return true;
}

bool solveByElimination(Doubles block, int n, int rightHandSides) {
    const System system{block, n, n, n + rightHandSides};
    // The largest diagonal element is taken before elimination starts to change the diagonal, so
    // all pivots are measured against the same value. A zero found in this pass returns with the
    // block untouched.
    double largest = 0;
    for (int j = 0; j < n; ++j) {
        if (system(j, j) == 0)
            return false;
        largest = std::max(largest, std::abs(system(j, j)));
    }
    for (int j = 0; j < n; ++j) {
        if (!(std::abs(system(j, j)) / largest > kNegligible))
            return false;
        system.eliminate(j);
    }
    system.substituteBack();
    return true;
}

} // namespace tessara::mesher
