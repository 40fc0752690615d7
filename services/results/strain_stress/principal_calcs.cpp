/*
 * Turns a result set of six-component tensors into a new set of principal values, row by row. The
 * caller sets the input id first and then asks for strains or stresses; both go through mapRows
 * and differ only in the function applied to a row.
 */
#include "services/results/strain_stress/principal_calcs.h"

#include "interfaces/database_access.h"
#include "interfaces/trace.h"
#include "services/results/strain_stress/principal_values.h"

#include <algorithm>

namespace tessara::results {
namespace {

std::unique_ptr<ResultSet> refuse(const char* reason) {
    trace("PrincipalStrainStressCalcs", reason);
    return nullptr;
}

class PrincipalStrainStressCalcs final : public ITSPrincipalCalcs {
public:
    void setInput(ObjectId tensors) override { input_ = tensors; }
    // The mesh has no part in the result, since each row is worked out from its own tensor alone.
    void setMesh(ObjectId /*mesh*/) override {}
    std::unique_ptr<ResultSet> principalStrains() override { return mapRows(principalStrainValues); }
    std::unique_ptr<ResultSet> principalStresses() override { return mapRows(principalStressValues); }

private:
    // Each failed check on the input leaves its reason in the trace, while an exception or a
    // failed creation of the output gives null without one.
    std::unique_ptr<ResultSet> mapRows(auto valuesOf) const try {
        if (!input_)
            return refuse("Cannot process - inputs are incomplete\n");
        const auto object = lookupForRead(input_);
        if (!object)
            return refuse("Cannot process - Failed lookup on input object\n");
        const auto input = queryInterface<ITSResultSet>(object.get());
        if (!input)
            return refuse("Cannot process - Failed QueryInterface\n");
        // This must precede the copy below, which writes a whole row into a Tensor with room for
        // exactly six values.
        if (input->getColumnCount() != tensor_column::kCount)
            return refuse("Cannot process - input rows are not six tensor components\n");
        auto output = createObject<ResultSet>(ClassId::ResultSet);
        if (!output)
            return nullptr;

        output->setSize(input->getRowCount(), principal_column::kCount);
        for (std::int32_t row = 0; row < input->getRowCount(); ++row) {
            Tensor tensor;
            std::ranges::copy(input->getRow(row), tensor.begin());
            output->setRow(row, valuesOf(tensor));
        }
        return output;
    } catch (const std::exception&) {
        return nullptr;
    }

    ObjectId input_ = 0;
};

} // namespace

TSObjectBase* createPrincipalStrainStressCalcs() {
    return new (std::nothrow) PrincipalStrainStressCalcs;
}

} // namespace tessara::results
