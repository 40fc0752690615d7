/*
 * Finds the lowest natural frequencies and shapes from the stiffness and mass of the supported
 * body. The stiffness is factorised once, and its solves then drive a shift-invert Lanczos
 * iteration about zero, which favours the smallest eigenvalues. The factorisation must come before
 * the eigenvalue estimate and the iteration, since both solve with it.
 */
#include "host/solver/modes.h"

#include "host/solver/structure.h"

#include <Spectra/SymGEigsShiftSolver.h>
#include <algorithm>
#include <numbers>

namespace tessara::host {
namespace {

using ConstVector = Eigen::Map<const Eigen::VectorXd>;
using Vector = Eigen::Map<Eigen::VectorXd>;

constexpr int kLanczosVectorsPerMode = 4;
constexpr int kRestartLimit = 300;
constexpr double kTolerance = 1e-10;
constexpr int kIteratingPercent = 90;

/// The inverse of the stiffness, in the form that the eigensolver calls. The shift is always zero.
struct Flexibility {
    using Scalar = double;
    const Structure& structure;
    const SolveProgress& progress;

    Eigen::Index rows() const { return structure.unknowns().count(); }
    void set_shift(double) {}
    void perform_op(const double* in, double* out) const {
        // Reporting on each product lets the listener stop the iteration by throwing; the
        // percentage stays at the 90 that the factorisation reached.
        progress(kIteratingPercent);
        Vector(out, rows()) = structure.solve(ConstVector(in, rows()));
    }
};

struct MassProduct {
    using Scalar = double;
    const SymmetricMatrix& mass;

    void perform_op(const double* in, double* out) const {
        Vector(out, mass.rows()) = mass.selfadjointView<Eigen::Lower>() * ConstVector(in, mass.rows());
    }
};

SymmetricMatrix assembleMass(const Problem& problem, const Structure& structure) {
    // The stiffness is copied for its pattern alone; its values are cleared before the element
    // masses are added.
    SymmetricMatrix mass = structure.stiffness();
    mass.coeffs().setZero();
    Assembler assembler(mass, structure.unknowns());
    for (const int e : structure.elementOrder())
        assembler.add(problem.elements[e], Element(problem, problem.elements[e]).mass());
    // Two thirds of the entries couple different directions and are zero.
    mass.prune([](Eigen::Index, Eigen::Index, double value) { return value != 0.0; });
    return mass;
}

/// The Rayleigh quotient of the sag under the body's own mass: near the lowest eigenvalue.
double estimateEigenvalue(const Structure& structure, const SymmetricMatrix& mass) {
    const Eigen::VectorXd load = mass.diagonal();
    const Eigen::VectorXd sag = structure.solve(load);
    // The stiffness times the sag is the load, so sag.dot(load) already is the stiffness term of
    // the quotient.
    return sag.dot(load) / sag.dot(mass.selfadjointView<Eigen::Lower>() * sag);
}

NodalVectors normalised(NodalVectors shape) {
    const Vec3 largest = *std::ranges::max_element(shape, {}, [](const Vec3& v) { return v.squaredNorm(); });
    // The sign makes the dominant component of the largest displacement positive: (0, -2, 0) is
    // scaled by -0.5 to (0, 1, 0).
    const double scale = (largest.maxCoeff() < -largest.minCoeff() ? -1.0 : 1.0) / largest.norm();
    for (Vec3& displacement : shape)
        displacement *= scale;
    return shape;
}

} // namespace

std::vector<Mode> solveModes(const Problem& problem, int count, const SolveProgress& progress) {
    if (!(problem.material.density > 0.0))
        throw NoSolution("modes need a positive density");
    Structure structure(problem);
    const int unknowns = structure.unknowns().count();
    // The eigensolver needs a basis larger than count but no larger than the number of unknowns,
    // which takes more unknowns than modes.
    if (unknowns <= count)
        throw NoSolution("the supports leave too little of the mesh free for its modes");
    structure.factorise(progress);

    // The eigensolver has absolute thresholds, so the mass is scaled to bring the eigenvalues near 1.
    SymmetricMatrix mass = assembleMass(problem, structure);
    const double scale = estimateEigenvalue(structure, mass);
    mass *= scale;

    Flexibility flexibility{structure, progress};
    MassProduct massProduct{mass};
    Spectra::SymGEigsShiftSolver<Flexibility, MassProduct, Spectra::GEigsMode::ShiftInvert> solver(
        flexibility, massProduct, count, std::min(kLanczosVectorsPerMode * count, unknowns), 0.0);
    solver.init();
    // With a zero shift the solver works on inverse eigenvalues, so the largest magnitudes are the
    // lowest modes; the last argument then sorts the eigenvalues in ascending order.
    solver.compute(Spectra::SortRule::LargestMagn, kRestartLimit, kTolerance, Spectra::SortRule::SmallestAlge);
    if (solver.info() != Spectra::CompInfo::Successful)
        throw NoSolution("the modes did not converge");

    // Multiplying the mass by the scale divided the eigenvalues by it, and this undoes that. An
    // eigenvalue of 394784 then has the root 628.32 rad/s, which is 100 Hz.
    const Eigen::VectorXd eigenvalues = scale * solver.eigenvalues();
    const Eigen::MatrixXd eigenvectors = solver.eigenvectors();
    structure.requireFinite(eigenvalues, "the frequencies");
    structure.requireFinite(eigenvectors.reshaped(), "the mode shapes");
    std::vector<Mode> modes;
    modes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        modes.push_back({std::sqrt(eigenvalues[i]) / (2.0 * std::numbers::pi),
                         normalised(structure.unknowns().expand(eigenvectors.col(i)))});
    return modes;
}

} // namespace tessara::host
