#include "host/solver/structure.h"

#include "host/solver/elimination_order.h"
#include "host/solver/face_moment.h"

#include <cstdio>

namespace tessara::host {
namespace {

constexpr std::size_t kElementsBetweenReports = 2048;
constexpr int kAssembledPercent = 30;
constexpr int kFactorisedPercent = 90;

/// The share of the load that may be left out of balance.
constexpr double kResidualLimit = 1e-4;
/// The share of the displacements that rounding may have changed.
constexpr double kRoundingLimit = 1e-4;

const Problem& validated(const Problem& problem) {
    const ElasticMaterial& material = problem.material;
    if (!(material.modulus > 0.0 && material.poissonRatio > -1.0 && material.poissonRatio < 0.5))
        throw NoSolution("the material needs a positive modulus and a Poisson's ratio between -1 and 0.5");
    if (problem.elements.empty())
        throw NoSolution("the mesh has no elements");
    return problem;
}

ElementVectors prescribedDisplacements(const Unknowns& unknowns, const Tet10& nodes) {
    ElementVectors offsets;
    for (int a = 0; a < 10; ++a)
        offsets.col(a) = unknowns.motion(nodes[a]).offset;
    return offsets;
}

/// The load less the stiffness times the displacements, summed in extended precision, so that the rounding of the
/// products, which for a slender part exceeds what the displacements leave out of balance, does not hide it.
Eigen::VectorXd accurateResidual(const SymmetricMatrix& lower, const Eigen::VectorXd& load,
                                 const Eigen::VectorXd& values) {
    std::vector<long double> sums(load.begin(), load.end());
    for (Eigen::Index column = 0; column < lower.outerSize(); ++column)
        for (SymmetricMatrix::InnerIterator entry(lower, column); entry; ++entry) {
            const long double value = entry.value();
            sums[entry.row()] -= value * values[column];
            if (entry.row() != column)
                sums[column] -= value * values[entry.row()];
        }
    Eigen::VectorXd residual(load.size());
    for (Eigen::Index i = 0; i < residual.size(); ++i)
        residual[i] = static_cast<double>(sums[i]);
    return residual;
}

} // namespace

Structure::Structure(const Problem& problem)
    : problem_(validated(problem)), unknowns_(problem, orderNodes(problem)),
      stiffness_(makePattern(problem, unknowns_)), elementOrder_(orderElements(problem, unknowns_)),
      cholesky_(stiffness_) {}

void Structure::factorise(const SolveProgress& progress, std::span<const double> stiffnessFactors) {
    stiffness_.coeffs().setZero();
    elementForces_.assign(problem_.nodes.size(), Vec3::Zero());
    Assembler assembler(stiffness_, unknowns_);
    const bool inertial = !problem_.gravity.isZero(0.0) || !problem_.angularVelocity.isZero(0.0);
    const bool thermal = problem_.thermalStrain != 0.0;
    const std::size_t count = elementOrder_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kElementsBetweenReports == 0)
            progress(static_cast<int>(kAssembledPercent * i / count));
        const int e = elementOrder_[i];
        const Tet10& nodes = problem_.elements[e];
        const Element element(problem_, nodes);
        const double factor = stiffnessFactors.empty() ? 1.0 : stiffnessFactors[e];
        ElementMatrix stiffness = element.stiffness();
        if (factor != 1.0)
            stiffness *= factor;
        assembler.add(nodes, stiffness);

        ElementVectors forces = ElementVectors::Zero();
        if (inertial)
            forces += element.inertialLoad();
        if (thermal)
            forces += factor * element.thermalLoad();
        if (const ElementVectors prescribed = prescribedDisplacements(unknowns_, nodes); !prescribed.isZero(0.0))
            forces.reshaped() -= stiffness * prescribed.reshaped();
        for (int a = 0; a < 10; ++a)
            elementForces_[nodes[a]] += forces.col(a);
    }
    progress(kAssembledPercent);
    cholesky_.factorise(stiffness_);
    progress(kFactorisedPercent);
}

NodalVectors Structure::displacements() const {
    NodalVectors forces = elementForces_;
    for (const FaceMoment& moment : problem_.moments)
        addMomentForces(problem_, moment, forces);
    const Eigen::VectorXd load = unknowns_.reduce(forces) + unknowns_.reduce(problem_.forces);
    if (!load.allFinite())
        throw NoSolution("a load is not a finite number: it lies beyond what double arithmetic carries");
    const Eigen::VectorXd values = solve(load);
    requireFinite(values, "the displacements");
    // Loads near the largest double are carried, but their sums in the check may pass it: that says nothing of how
    // the part is held.
    const Eigen::VectorXd residual = load - stiffness_.selfadjointView<Eigen::Lower>() * values;
    requireFinite(residual, "the forces that the displacements balance");
    if (!(residual.stableNorm() <= kResidualLimit * load.stableNorm()) && !keepsItsDigits(load, values)) {
        char condition[32] = "beyond 1e+308";
        if (const double estimate = cholesky_.conditionEstimate(); estimate > 0.0)
            std::snprintf(condition, sizeof condition, "about %.0e", 1.0 / estimate);
        throw NoSolution(std::string("the stiffness is ill-conditioned (its condition number is ") + condition +
                         "): rounding took the displacements' digits; look for a part held too weakly, a Poisson's "
                         "ratio near 0.5, or stiffnesses or element sizes that differ by many orders");
    }
    return unknowns_.displacements(values);
}

bool Structure::keepsItsDigits(const Eigen::VectorXd& load, const Eigen::VectorXd& values) const {
    // A slender part's stiffness spans many orders: the residual of its displacements, rounded to doubles, may well
    // exceed a ten-thousandth of the load while they hold all the digits that matter. What the factor makes of the
    // exact residual is their error instead, to the first order.
    const Eigen::VectorXd error = solve(accurateResidual(stiffness_, load, values));
    return error.stableNorm() <= kRoundingLimit * values.stableNorm();
}

void Structure::requireFinite(const Eigen::VectorXd& values, const char* what) const {
    if (values.allFinite())
        return;
    throw NoSolution(std::string(what) +
                     (cholesky_.conditionEstimate() < Cholesky::kIllConditioned
                          ? " are not finite numbers: the stiffness is ill-conditioned; look for a Poisson's ratio "
                            "near 0.5, or for stiffnesses or element sizes that differ by many orders"
                          : " are not finite numbers: the loads are too large for the stiffness, beyond what double "
                            "arithmetic carries"));
}

NodalVectors solveStatic(const Problem& problem, const SolveProgress& progress) {
    Structure structure(problem);
    structure.factorise(progress);
    return structure.displacements();
}

} // namespace tessara::host
