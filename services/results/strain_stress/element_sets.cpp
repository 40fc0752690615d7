/*
 * Turns values that elements hold at their own nodes into nodal averages, and measures how far the
 * elements depart from them. The averages feed estimateElementErrors, which needs the same mesh
 * and rows with one group per element node, in the mesh's node order.
 */
#include "services/results/strain_stress/element_sets.h"

#include "mesher/foundation/dense.h"

namespace tessara::results {

std::unique_ptr<ElementValueSet> makeElementSet(const ITSMesh& mesh, int groups, int valuesPerGroup) {
    auto set = createObject<ElementValueSet>(ClassId::ElementValueSet);
    if (set)
        set->setSize(mesh.getElementCount(), groups, valuesPerGroup);
    return set;
}

std::unique_ptr<ResultSet> averageToNodes(const ITSResultSet& elementValues, const ITSMesh& mesh) {
    auto averages = createObject<ResultSet>(ClassId::ResultSet);
    if (!averages)
        return nullptr;
    const std::size_t width = elementValues.getValuesPerGroup();
    std::vector<double> sums(mesh.getNodeCount() * width);
    std::vector<int> counts(mesh.getNodeCount());
    // Each node owns a stretch of width values, so node 2 at width 6 starts at 12.
    const auto sumAt = [&](std::int32_t node) { return std::span(sums).subspan(node * width, width); };

    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        const auto row = elementValues.getRow(element);
        const auto nodes = mesh.getElementNodes(element);
        for (std::size_t j = 0; j < nodes.size() && !row.empty(); ++j) {
            if (nodes[j] >= 0) {
                mesher::vecAddInPlace(sumAt(nodes[j]), row.subspan(j * width, width));
                ++counts[nodes[j]];
            }
        }
    }
    averages->setSize(mesh.getNodeCount(), elementValues.getValuesPerGroup());
    for (std::int32_t node = 0; node < mesh.getNodeCount(); ++node) {
        // A count of 0 must not be divided by, and leaves the zeros; a count of 1 is already its
        // own mean. Values 2, 4 and 9 from three elements give 15 / 3 = 5.
        if (counts[node] > 1)
            mesher::vecScaleInPlace(sumAt(node), 1.0 / counts[node]);
        averages->setRow(node, sumAt(node));
    }
    return averages;
}

// Each row must have at least one value, since front is taken unchecked.
double sumFirstValues(const ITSResultSet& set) {
    double sum = 0.0;
    for (std::int32_t row = 0; row < set.getRowCount(); ++row)
        sum += set.getRow(row).front();
    return sum;
}

std::unique_ptr<ElementValueSet> estimateElementErrors(const ITSResultSet& nodalStresses,
                                                       const ITSResultSet& elementStresses, const ITSResultSet& volumes,
                                                       const ITSMesh& mesh, const ElasticityMatrix& elasticity) {
    auto errors = makeElementSet(mesh, 1, 1);
    // Inverted once for all elements. A singular matrix, such as the zero one of a zero modulus,
    // ends in null.
    const auto compliance = elasticity.inverse();
    if (!errors || !compliance)
        return nullptr;
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        const auto own = elementStresses.getRow(element);
        const auto nodes = mesh.getElementNodes(element);
        double sum = 0.0;
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            if (nodes[j] < 0)
                continue;
            // Where elements with stresses 10 and 14 meet, the mean is 12 and the jumps are 2 and
            // -2. Both add the same energy, since the product below is quadratic.
            Tensor jump;
            mesher::vecSub(nodalStresses.getRow(nodes[j]), own.subspan(j * jump.size(), jump.size()), jump);
            sum += mesher::vecDot(jump, *compliance * jump);
        }
        // Half the volume times the mean over the nodes: volume 2, a sum of 12 and four nodes give
        // 0.5 * 2 * 12 / 4 = 3.
        const double error = 0.5 * volumes.getRow(element).front() * sum / static_cast<double>(nodes.size());
        errors->setRow(element, {&error, 1});
    }
    return errors;
}

} // namespace tessara::results
