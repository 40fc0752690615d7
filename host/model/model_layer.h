#pragma once

#include "host/model/solid_model.h"
#include "interfaces/value_key.h"

#include <memory>

namespace tessara::host {

/// The engine's way to the part. The host works on one part at a time, so every part reference means that one.
/// `TSQel` deletes the layer it is given: `qel.setModelLayer(new ModelLayer(model))`.
class ModelLayer final : public QelModelLayer {
public:
    /// The reference to give a prototype. The engine links environments to it, so it is the id of the whole body.
    static constexpr ValueKey kPartReference{SolidModel::kRegionId, 0};

    explicit ModelLayer(std::shared_ptr<SolidModel> model) : model_(std::move(model)) {}

    const QelModelRoot* getRoot(bool /*refresh*/) override { return model_.get(); }
    void setCurrent(const ValueKey& /*partReference*/) override {}
    void getLinkedIds(std::uint32_t objectId, TSIdList& entities) override {
        entities = model_->linkedEntities(objectId);
    }
    void linkId(Topoid entity, std::uint32_t objectId) override { model_->link(entity, objectId); }

private:
    std::shared_ptr<SolidModel> model_;
};

} // namespace tessara::host
