#pragma once

// What the host's interface provider answers for the objects of the hierarchy.

#include "interfaces/class_id.h"
#include "interfaces/id_list.h"
#include "platform/com.h"

namespace tessara {

/// Answered for an environment.
class ITSObjectLink : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("59708446-BB29-11D0-9F90-080036830803");

    /// For ClassId::Prototype the prototype of its model; for ClassId::Mesh its own mesh, else that prototype's.
    /// 0 when there is none.
    virtual ObjectId getLinkedObject(ClassId classId) const = 0;

protected:
    ~ITSObjectLink() = default;
};

/// Answered for an environment and a prototype. The two changes need the object to be looked up for writing.
class ITSOwnedObjects : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("5415A327-AD25-11D0-9F89-080036830803");

    /// With ClassId::Mesh, has the effect of the object's `setMesh`.
    virtual void setOwnedObject(ObjectId id, ClassId classId) = 0;
    /// Gives up the own mesh, as `setMesh(0)` does, or a load or support that an environment contains.
    virtual void giveUpObject(ObjectId id) = 0;
    /// The object's own child of that class, never one that it borrows; 0 when there is none.
    virtual ObjectId getOwnedObject(ClassId classId) const = 0;

protected:
    ~ITSOwnedObjects() = default;
};

/// Answered for a model.
class ITSModelSettings : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("7C1E5A40-3B6D-4F2A-8D51-2E90A4C7B304");

    virtual bool meshesAdaptively() const = 0;

protected:
    ~ITSModelSettings() = default;
};

} // namespace tessara
