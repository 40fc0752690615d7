#pragma once

// What the eight kinds of object share. Others reach them only through their interfaces, so each source file keeps its
// class to itself.
//
// `save` writes the layout of the registered version and `load` reads that of the version stored with the record.
// Fields that an older layout lacks keep their values, and a version that a kind does not know reads nothing.

#include "interfaces/archive_fields.h"
#include "interfaces/class_registry.h"
#include "interfaces/hierarchy.h"

#include <string>
#include <utility>

namespace tessara::hierarchy {

template <class Interface>
class Kind : public Interface {
public:
    const std::string& getName() const override { return name_; }
    void setName(std::string name) override { name_ = std::move(name); }

protected:
    explicit Kind(const char* defaultName) : name_(defaultName) {}

    /// The class number and the class name, on one line.
    int dumpClassLine(PrintFunction print, const char* className) const {
        Interface::dump(print);
        return print(" :- %s\n", className);
    }
    /// The class line and a line of blanks.
    int dumpHeader(PrintFunction print, const char* className) const {
        dumpClassLine(print, className);
        return print("%30s\n", "");
    }

    std::string name_;
};

void registerDrawing(TSClassRegistry& registry);
void registerEnvironment(TSClassRegistry& registry);
void registerModel(TSClassRegistry& registry);
void registerPlot(TSClassRegistry& registry);
void registerProject(TSClassRegistry& registry);
void registerPrototype(TSClassRegistry& registry);
void registerResult(TSClassRegistry& registry);
void registerValidationItem(TSClassRegistry& registry);

} // namespace tessara::hierarchy
