#include "framework/variables.h"

#include "framework/names.h"
#include "interfaces/class_registry.h"
#include "interfaces/console.h"

#include <iterator>

namespace tessara {
namespace {

constexpr std::size_t kMaxBuiltInLength = 135;

/// They are reported as read-only, yet the host sets them like any other.
struct BuiltIn {
    const char* name;
    char value[kMaxBuiltInLength + 1];

    TSSystemVariable variable() const { return {name, value, true}; }
};

BuiltIn builtIns[] = {{"appname", "UNKNOWN"}, {"installdirectory", "UNKNOWN"}, {"appmode", "UNKNOWN"}};
constexpr int kBuiltInCount = std::size(builtIns);

BuiltIn* findBuiltIn(std::string_view name) {
    for (BuiltIn& builtIn : builtIns)
        if (sameName(builtIn.name, name))
            return &builtIn;
    return nullptr;
}

} // namespace

std::optional<TSSystemVariable> SystemVariables::at(int index) const {
    if (index < 0 || index >= kBuiltInCount + stored_.count())
        return std::nullopt;
    return index < kBuiltInCount ? builtIns[index].variable() : stored_.at(index - kBuiltInCount);
}

std::optional<TSSystemVariable> SystemVariables::get(std::string_view name) const {
    if (const BuiltIn* builtIn = findBuiltIn(name))
        return builtIn->variable();
    if (const int index = indexOf(name); index >= 0)
        return stored_.at(index);
    return std::nullopt;
}

bool SystemVariables::set(const std::string& name, const std::string& value, bool readOnly) {
    if (BuiltIn* builtIn = findBuiltIn(name)) {
        builtIn->value[value.copy(builtIn->value, kMaxBuiltInLength)] = '\0';
        return true;
    }
    if (sameName(name, "command")) {
        qel_.getClassRegistry()->executeCommand(value.c_str());
        return true;
    }
    return setStored(name, value, readOnly);
}

int SystemVariables::indexOf(std::string_view name) const {
    return stored_.indexWhere([name](const TSSystemVariable& variable) { return sameName(variable.name, name); });
}

bool SystemVariables::setStored(const std::string& name, const std::string& value, bool readOnly) {
    const int index = indexOf(name);
    if (value.empty()) {
        if (index >= 0)
            stored_.removeAt(index);
        return index >= 0;
    }
    if (index < 0) {
        stored_.append({name, value, readOnly});
        return true;
    }
    TSSystemVariable& variable = stored_.at(index);
    if (variable.readOnly) {
        qel_.getConsole()->print("\nVariable '%s' is read only", name.c_str());
        return false;
    }
    variable.value = value;
    variable.readOnly = readOnly;
    return true;
}

} // namespace tessara
