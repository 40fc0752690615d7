#pragma once

#include "interfaces/class_id.h"
#include "interfaces/console.h"

#include <cstdint>

namespace tessara {

class TSObjectBase;

using ClassCreator = TSObjectBase* (*)();
using CommandCallback = void (*)();

/// The engine's object factory, and the table of console commands. Nothing is ever unregistered.
class TSClassRegistry {
public:
    virtual ~TSClassRegistry() = default;

    /// Names count to their 25th character and ignore case; of two equal names the first answers.
    virtual void addCommand(const char* name, CommandCallback callback) = 0;

    /// True for a new class, false when a known one got the new creator and version. The version is stored with every
    /// object of the class and handed back to its `load`.
    virtual bool registerClass(ClassId classId, ClassCreator creator, std::int32_t version) = 0;

    /// Null for an unknown class. The caller owns the object (see createObject), except that of ClassId::ViewBase.
    virtual TSObjectBase* createByIndex(int index) = 0;
    virtual TSObjectBase* create(ClassId classId) = 0;

    /// Both answer -1 for an unknown class.
    virtual int indexOfClass(ClassId classId) const = 0;
    virtual std::int32_t classVersion(ClassId classId) const = 0;

    /// "?" lists the commands; a null or empty text repeats the last one. False when no command matches.
    virtual bool executeCommand(const char* text) = 0;
    virtual int listCommands(PrintFunction print) const = 0;
};

} // namespace tessara
