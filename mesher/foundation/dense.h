#pragma once

// Small dense linear algebra. Matrices are column-major: element (i, j) stands at i + j * ld.

#include <span>

namespace tessara::mesher {

using Doubles = std::span<double>;
using ConstDoubles = std::span<const double>;

// The vector operations run over the length of `a`, or over `n` entries where they take strides.

void vecZero(Doubles a);
/// b = a
void vecCopy(ConstDoubles a, Doubles b);
/// c = a - b
void vecSub(ConstDoubles a, ConstDoubles b, Doubles c);
/// a -= b
void vecSubInPlace(Doubles a, ConstDoubles b);
/// a += b
void vecAddInPlace(Doubles a, ConstDoubles b);
/// a += s b
void vecAxpy(Doubles a, ConstDoubles b, double s);
void vecAxpyStrided(Doubles a, int strideA, ConstDoubles b, int strideB, int n, double s);
double vecDot(ConstDoubles a, ConstDoubles b);
double vecDotStrided(ConstDoubles a, int strideA, ConstDoubles b, int strideB, int n);
/// c = a x b
void vecCross(std::span<const double, 3> a, std::span<const double, 3> b, std::span<double, 3> c);
/// b = s a
void vecScaleInto(ConstDoubles a, Doubles b, double s);
/// a *= s
void vecScaleInPlace(Doubles a, double s);
void vecScaleStrided(Doubles a, int stride, int n, double s);

/// Whether a product replaces what its result holds or is added to it.
enum class Product { Overwrite, Accumulate };

/// y = A x, where A has as many rows as y and as many columns as x, without padding.
void matVecColumnMajor(ConstDoubles a, ConstDoubles x, Doubles y);
/// y = A^T x, where A has as many rows as x and as many columns as y. Entries of x below 1e-32 count as 0.
void matTransposedVec(ConstDoubles a, ConstDoubles x, Doubles y, Product product = Product::Overwrite);
/// C = A B^T for a C of `rows` by `columns`; A and B have `inner` columns.
void matMulTransposedB(ConstDoubles a, ConstDoubles b, Doubles c, int lda, int ldb, int ldc, int rows, int columns,
                       int inner, Product product = Product::Overwrite);
/// C = A^T B for a C of `rows` by `columns`; A and B have `inner` rows.
void matMulTransposedA(ConstDoubles a, ConstDoubles b, Doubles c, int lda, int ldb, int ldc, int rows, int columns,
                       int inner, Product product = Product::Overwrite);

/// In place of the number of right-hand sides: the n columns after the coefficients receive the inverse.
inline constexpr int kInvertMatrix = -1;

/// Solves n equations with row scaling and partial pivoting. The block holds the n columns of coefficients, which are
/// destroyed, and then the right-hand sides, which become the solutions. False for a zero pivot and for n below 2.
/// A row of zeros is not refused: its unknown comes out as (nearly) 0.
[[nodiscard]] bool gaussJordan(Doubles block, int ld, int n, int rightHandSides);

/// The same for a block without padding and without exchanging rows, which suits positive definite systems. False
/// for a zero on the diagonal and for a pivot of at most 1e-32 times the largest diagonal element.
[[nodiscard]] bool solveByElimination(Doubles block, int n, int rightHandSides);

} // namespace tessara::mesher
