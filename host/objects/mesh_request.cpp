/*
 * Carries the settings of a meshing run from the caller to the mesher as plain values, with no
 * checks or conversions of its own.
 */
#include "host/objects/class_families.h"
#include "interfaces/mesh.h"

namespace tessara::host {
namespace {

class Request final : public MeshRequest {
public:
    void setAccuracy(double accuracy) override { accuracy_ = accuracy; }
    double getAccuracy() const override { return accuracy_; }
    void setDefeatureSize(double size) override { defeatureSize_ = size; }
    double getDefeatureSize() const override { return defeatureSize_; }
    void setDefeatureType(std::int32_t type) override { defeatureType_ = type; }
    std::int32_t getDefeatureType() const override { return defeatureType_; }
    void setProgressFunction(ProgressCallback progress) override { progress_ = progress; }
    ProgressCallback getProgressFunction() const override { return progress_; }
    // Only the view is kept, not the numbers. The caller's array must stay alive and unmoved for
    // as long as the selection may be read.
    void setElementSelection(std::span<const std::int32_t> selection) override { selection_ = selection; }
    std::span<const std::int32_t> getElementSelection() const override { return selection_; }

private:
    double accuracy_ = 0.0;
    double defeatureSize_ = 0.0;
    std::int32_t defeatureType_ = 0;
    // Null until a function is set, so a reader must test it before calling.
    ProgressCallback progress_ = nullptr;
    std::span<const std::int32_t> selection_;
};

} // namespace

void registerMeshRequest(TSClassRegistry& registry) {
    registry.registerClass(ClassId::MeshRequest, creatorOf<Request>, kStoredVersion);
}

} // namespace tessara::host
