#pragma once

#include "host/objects/class_families.h"
#include "interfaces/archive_fields.h"

namespace tessara::host {

/// Gives a class `save` and `load` from its one list of fields:
///
///     static bool fields(auto& self, auto transfer) { return transfer(self.first_, self.second_); }
template <class Derived, class Base>
class StoredObject : public Base {
public:
    using Base::Base;

    bool save(TSArchive& archive) const override {
        return Derived::fields(static_cast<const Derived&>(*this), FieldWriter(archive));
    }
    bool load(TSArchive& archive, std::int32_t version) override {
        return version == kStoredVersion && Derived::fields(static_cast<Derived&>(*this), FieldReader(archive));
    }
};

} // namespace tessara::host
