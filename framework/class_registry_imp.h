#pragma once

#include "framework/array.h"
#include "interfaces/class_registry.h"
#include "interfaces/qel.h"

#include <string>
#include <string_view>

namespace tessara {

class TSClassRegistryImp final : public TSClassRegistry {
public:
    explicit TSClassRegistryImp(TSQel& qel) : qel_(qel) {}

    void addCommand(const char* name, CommandCallback callback) override;
    bool registerClass(ClassId classId, ClassCreator creator, std::int32_t version) override;
    TSObjectBase* createByIndex(int index) override;
    TSObjectBase* create(ClassId classId) override;
    int indexOfClass(ClassId classId) const override;
    std::int32_t classVersion(ClassId classId) const override;
    bool executeCommand(const char* text) override;
    int listCommands(PrintFunction print) const override;

private:
    struct ClassRecord {
        ClassId classId;
        ClassCreator creator;
        std::int32_t version;
    };

    struct CommandRecord {
        std::string name;
        CommandCallback callback;
    };

    int indexOfCommand(std::string_view text) const;
    void printHelp() const;

    TSQel& qel_;
    TSArray<ClassRecord> classes_;
    TSArray<CommandRecord> commands_;
    /// The command that an empty text repeats. Records are never removed, so its index stays good.
    int lastCommand_ = -1;
};

} // namespace tessara
