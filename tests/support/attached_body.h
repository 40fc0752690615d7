#pragma once

// For suites that use the layers `attributes` and `test_solids`.

#include "host/model/solid_model.h"
#include "mesher/attributes/attribute_setup.h"
#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"

#include <memory>
#include <stdexcept>

namespace tessara::testing {

/// A run of the mesher on a model, without the service: default parameters, and attributes for as long as it lives.
/// Link loads to the model first. Mesh entities are the test's to free, before this goes.
class AttachedBody {
public:
    explicit AttachedBody(std::shared_ptr<host::SolidModel> model, mesher::RunMode mode = mesher::RunMode::Meshing)
        : model_(std::move(model)) {
        reset();
        if (mesher::attachBody(*model_, mode) != mesher::Status::Ok)
            throw std::runtime_error("the attributes of the model could not be set up");
    }
    AttachedBody(const AttachedBody&) = delete;
    AttachedBody& operator=(const AttachedBody&) = delete;
    ~AttachedBody() { reset(); }

    const host::SolidModel& model() const { return *model_; }

    mesher::MeshAttData& vertexAt(const Xyz& point) const { return nearest(kVertexDimension, point); }
    mesher::MeshAttData& edgeAt(const Xyz& point) const { return nearest(kEdgeDimension, point); }
    mesher::MeshAttData& faceAt(const Xyz& point) const { return nearest(kFaceDimension, point); }

private:
    static void reset() {
        mesher::runState() = {};
        mesher::mesherParameters() = {};
        mesher::mesherOptions() = {};
    }
    mesher::MeshAttData& nearest(int dimension, const Xyz& point) const {
        return *mesher::findAttribute(model_->nearest(dimension, point));
    }

    std::shared_ptr<host::SolidModel> model_;
};

} // namespace tessara::testing
