#pragma once

#include "framework/array.h"
#include "interfaces/database.h"
#include "interfaces/qel.h"

#include <string_view>

namespace tessara {

/// The system variables as one database sees them: the built-ins, which all databases of the process share and none
/// saves, followed by its own.
class SystemVariables {
public:
    explicit SystemVariables(TSQel& qel) : qel_(qel) {}

    std::optional<TSSystemVariable> at(int index) const;
    std::optional<TSSystemVariable> get(std::string_view name) const;
    bool set(const std::string& name, const std::string& value, bool readOnly);

    /// The position among the stored variables, -1 when absent.
    int indexOf(std::string_view name) const;
    TSArray<TSSystemVariable>& stored() { return stored_; }
    const TSArray<TSSystemVariable>& stored() const { return stored_; }

private:
    bool setStored(const std::string& name, const std::string& value, bool readOnly);

    TSQel& qel_;
    TSArray<TSSystemVariable> stored_;
};

} // namespace tessara
