#pragma once

// The mesher's three working interfaces. A run is Init, one or more operations, Term; one run is under way at a time.
// Init answers 1 when it failed. The other operations answer S_OK and give their outcome in `status`.

#include "interfaces/progress.h"
#include "platform/com.h"

#include <cstdint>

namespace tessara {

class ITSMesh;
class NodalLoadTable;
class TSIdList;
class TSmesh;
class TSmeshUpdate;

/// Values of a `status` argument.
namespace mesh_status {
inline constexpr std::int32_t kDone = 0;
/// Stopped by the progress callback; also the answer after a failed Init.
inline constexpr std::int32_t kCancelled = 1;
inline constexpr std::int32_t kFailed = -1;
/// Given by the host's mesh object, not by the mesher.
inline constexpr std::int32_t kMesherNotLoaded = -2;
inline constexpr std::int32_t kMesherNotAnswering = -3;
} // namespace mesh_status

class ITSMesher : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("381D0D43-43E1-11D0-A161-08003620D102");

    virtual HRESULT Init(ProgressCallback progress) = 0;
    virtual HRESULT Term() = 0;
    /// Meshes the current body; `slider` runs from -1 (coarse) to below 3. `mesh` is untouched unless all went well.
    virtual HRESULT Mesh(double slider, TSmesh& mesh, ProgressCallback progress, std::int32_t& status) = 0;
    /// The same, after suppressing small features.
    virtual HRESULT MeshDefeatured(double slider, double defeatureFactor, TSmesh& mesh, ProgressCallback progress,
                                   std::int32_t& status) = 0;
    /// Always E_FAIL.
    virtual HRESULT Reserved(std::int32_t value) = 0;
    /// Lists the entities that `MeshDefeatured` would suppress.
    virtual HRESULT Defeature(double slider, double defeatureFactor, std::int32_t& status, TSIdList& suppressed) = 0;
    virtual HRESULT SetDefeature(bool on) = 0;

protected:
    ~ITSMesher() = default;
};

class ITSLoadTransfer : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("00000000-0000-0000-2000-000000000000");

    virtual HRESULT Init(ProgressCallback progress) = 0;
    virtual HRESULT Term() = 0;
    /// Places an environment's loads and supports on the nodes of its mesh. `table` is the caller's; null on failure.
    virtual HRESULT TransferLoads(std::uint32_t environmentId, NodalLoadTable*& table, ProgressCallback progress,
                                  std::int32_t& status) = 0;

protected:
    ~ITSLoadTransfer() = default;
};

class ITSAdaptive : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("66BFF927-A529-11D0-A1AF-0800365BCC02");
    /// The element code that leaves an element alone; any other refines it.
    static constexpr std::int32_t kKeepElement = 3;
    static constexpr std::int32_t kRefineElement = 0;

    virtual HRESULT Init(ProgressCallback progress) = 0;
    virtual HRESULT Term() = 0;
    /// Refines `mesh`, one code for each element, and hands the differences to `update`.
    virtual HRESULT Adapt(ITSMesh& mesh, const std::int32_t* elementCodes, std::int32_t ignored, TSmeshUpdate& update,
                          std::int32_t& status) = 0;

protected:
    ~ITSAdaptive() = default;
};

} // namespace tessara
