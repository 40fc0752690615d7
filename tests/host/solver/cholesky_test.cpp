/*
 * Checks the condition estimate of a sparse factorisation against the exact value from a dense
 * inverse, for a graded chain, a full matrix and a diagonal one. Both are reciprocals in the
 * one-norm, so whatever the estimate misses of the inverse's norm makes it too large: the lower
 * bound is tight, the upper one allows a factor of three.
 */
#include "host/solver/cholesky.h"

#include <Eigen/Dense>
#include <gmock/gmock.h>

namespace tessara::host {
namespace {

double exactReciprocalCondition(const Eigen::MatrixXd& matrix) {
    const auto oneNorm = [](const Eigen::MatrixXd& m) { return m.cwiseAbs().colwise().sum().maxCoeff(); };
    return 1.0 / (oneNorm(matrix) * oneNorm(matrix.inverse()));
}

double estimatedReciprocalCondition(const Eigen::MatrixXd& matrix) {
    // The view leaves zeros above the diagonal and sparseView drops them, so the factorisation is
    // given the lower triangle alone.
    const SymmetricMatrix lower = matrix.triangularView<Eigen::Lower>().toDenseMatrix().sparseView();
    Cholesky cholesky(lower);
    cholesky.factorise(lower);
    return cholesky.conditionEstimate();
}

TEST(Cholesky, EstimatesTheConditionNumberOfTheMatrixItFactorised) {
    constexpr int kSize = 40;
    // Graded springs in a row, held at one end: the stiffness of a slender part in small.
    Eigen::MatrixXd chain = Eigen::MatrixXd::Zero(kSize, kSize);
    // Each row sums to zero but the last, which keeps spring 39 (10^-5.85) unpaired; without that
    // held end the matrix would be singular.
    for (int i = 0; i < kSize; ++i) {
        const double spring = std::pow(10.0, -6.0 * i / kSize);
        chain(i, i) += spring;
        if (i + 1 < kSize) {
            chain(i + 1, i + 1) += spring;
            chain(i, i + 1) = chain(i + 1, i) = -spring;
        }
    }
    Eigen::MatrixXd dense(kSize, kSize);
    for (int i = 0; i < kSize; ++i)
        for (int j = 0; j < kSize; ++j)
            dense(i, j) = std::cos(1.0 + i * j) / (1.0 + std::abs(i - j));
    dense = dense * dense.transpose() + 1e-8 * Eigen::MatrixXd::Identity(kSize, kSize);
    const Eigen::MatrixXd diagonal = Eigen::VectorXd::LinSpaced(kSize, 1e-6, 3.0).asDiagonal();

    for (const Eigen::MatrixXd& matrix : {chain, dense, diagonal}) {
        // A scale multiplies one norm and divides the other, so this value holds for all three
        // scales.
        const double exact = exactReciprocalCondition(matrix);
        // The estimate is of the norm of one column of the inverse, never more than the norm itself.
        for (const double scale : {1e-300, 1.0, 1e300}) {
            const double estimate = estimatedReciprocalCondition(scale * matrix);
            EXPECT_GE(estimate, exact * (1 - 1e-9)) << scale;
            EXPECT_LE(estimate, 3 * exact) << scale;
        }
    }
    // The extremes 3 and 1e-6 give a condition number of 3e6, which the estimate must meet to
    // rounding.
    EXPECT_NEAR(estimatedReciprocalCondition(diagonal) * 3e6, 1.0, 1e-12);
}

} // namespace
} // namespace tessara::host
