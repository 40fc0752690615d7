#pragma once

#include "interfaces/mesher.h"
#include "interfaces/service.h"
#include "mesher/attributes/attribute_setup.h"
#include "platform/server.h"

#include <cstdint>

namespace tessara::mesher {

class TSMesherService;
using TSMesherClassFactory = ClassFactory<TSMesherService>;

/// The mesher as a component. It holds nothing of a run, so all its instances share one.
///
/// Three of its interfaces have an Init that means something different, so each interface is a part of its own that
/// forwards to the operations here. No exception leaves a part.
class TSMesherService final : public ComObject<IUnknown> {
public:
    /// Also answers IClassFactory, with a new factory each time.
    HRESULT QueryInterface(const IID& iid, void** object) override;

private:
    /// An interface whose identity and lifetime are those of the service.
    template <class Interface>
    class Part : public Interface {
    public:
        explicit Part(TSMesherService& outer) : outer_(outer) {}
        HRESULT QueryInterface(const IID& iid, void** object) final { return outer_.QueryInterface(iid, object); }
        std::uint32_t AddRef() final { return outer_.AddRef(); }
        std::uint32_t Release() final { return outer_.Release(); }

    protected:
        ~Part() = default;
        TSMesherService& outer_;
    };

    /// An interface through which a run is started and ended.
    template <class Interface, RunMode Mode>
    class RunPart : public Part<Interface> {
    public:
        using Part<Interface>::Part;
        HRESULT Init(ProgressCallback progress) final { return this->outer_.init(progress, Mode); }
        HRESULT Term() final { return this->outer_.term(); }

    protected:
        ~RunPart() = default;
    };

    struct MesherPart final : RunPart<ITSMesher, RunMode::Meshing> {
        using RunPart::RunPart;
        HRESULT Mesh(double slider, TSmesh& mesh, ProgressCallback progress, std::int32_t& status) override;
        HRESULT MeshDefeatured(double slider, double defeatureFactor, TSmesh& mesh, ProgressCallback progress,
                               std::int32_t& status) override;
        HRESULT Reserved(std::int32_t value) override;
        HRESULT Defeature(double slider, double defeatureFactor, std::int32_t& status, TSIdList& suppressed) override;
        HRESULT SetDefeature(bool on) override;
    };

    struct LoadTransferPart final : RunPart<ITSLoadTransfer, RunMode::ExistingMesh> {
        using RunPart::RunPart;
        HRESULT TransferLoads(std::uint32_t environmentId, NodalLoadTable*& table, ProgressCallback progress,
                              std::int32_t& status) override;
    };

    struct AdaptivePart final : RunPart<ITSAdaptive, RunMode::ExistingMesh> {
        using RunPart::RunPart;
        HRESULT Adapt(ITSMesh& mesh, const std::int32_t* elementCodes, std::int32_t ignored, TSmeshUpdate& update,
                      std::int32_t& status) override;
    };

    struct ServicePart final : Part<ITSServiceOld> {
        using Part::Part;
        HRESULT OnInit(HWND hCadHWND, TSQel* pTSQel) override;
        HRESULT OnTerm() override;
        HRESULT GetDescription(char* lpszVersion) override;
    };

    HRESULT init(ProgressCallback progress, RunMode mode);
    HRESULT term();
    /// Called after a run has started and after it has ended. The service has nothing of its own to do then.
    HRESULT initHook(ProgressCallback) { return S_OK; }
    HRESULT termHook() { return S_OK; }

    // Each of these answers a `mesh_status`.
    std::int32_t mesh(double slider, TSmesh& hostMesh, ProgressCallback progress);
    std::int32_t meshDefeatured(double slider, double factor, TSmesh& hostMesh, ProgressCallback progress);
    std::int32_t defeature(double slider, double factor, TSIdList& suppressed);
    std::int32_t transferLoads(std::uint32_t environmentId, NodalLoadTable*& table, ProgressCallback progress);
    std::int32_t adapt(ITSMesh& hostMesh, const std::int32_t* elementCodes, TSmeshUpdate& update);

    MesherPart mesherPart_{*this};
    LoadTransferPart loadTransferPart_{*this};
    AdaptivePart adaptivePart_{*this};
    ServicePart servicePart_{*this};
};

} // namespace tessara::mesher
