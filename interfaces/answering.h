#pragma once

#include "interfaces/object_base.h"

#include <cstdint>

namespace tessara {

/// An object of a numbered class that implements the listed interfaces itself. Every other query goes to `Base`.
/// References are not counted: an interface is good for as long as the object is, so hold the object's lookup.
template <class Base, class... Interfaces>
class Answering : public Base, public Interfaces... {
public:
    using Base::Base;

    HRESULT QueryInterface(const IID& iid, void** object) override {
        // Each match hands out its interface in the test; a pointer to this object is never null.
        // NOLINTNEXTLINE(bugprone-assignment-in-if-condition)
        if (object && ((iid == Interfaces::kIid && (*object = static_cast<Interfaces*>(this))) || ...))
            return S_OK;
        return Base::QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override { return 0; }
    std::uint32_t Release() override { return 0; }
};

} // namespace tessara
