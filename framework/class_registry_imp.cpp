#include "framework/class_registry_imp.h"

#include "framework/names.h"

namespace tessara {
namespace {

constexpr std::size_t kMaxCommandNameLength = 25;

std::string_view commandName(std::string_view text) {
    return text.substr(0, kMaxCommandNameLength);
}

} // namespace

void TSClassRegistryImp::addCommand(const char* name, CommandCallback callback) {
    commands_.append({std::string(commandName(textOrEmpty(name))), callback});
}

bool TSClassRegistryImp::registerClass(ClassId classId, ClassCreator creator, std::int32_t version) {
    const int index = indexOfClass(classId);
    if (index >= 0)
        classes_.at(index) = {classId, creator, version};
    else
        classes_.append({classId, creator, version});
    return index < 0;
}

TSObjectBase* TSClassRegistryImp::createByIndex(int index) {
    if (index < 0 || index >= classes_.count())
        return nullptr;
    const ClassCreator creator = classes_.at(index).creator;
    return creator ? creator() : nullptr;
}

TSObjectBase* TSClassRegistryImp::create(ClassId classId) {
    return createByIndex(indexOfClass(classId));
}

int TSClassRegistryImp::indexOfClass(ClassId classId) const {
    return classes_.indexWhere([classId](const ClassRecord& record) { return record.classId == classId; });
}

std::int32_t TSClassRegistryImp::classVersion(ClassId classId) const {
    const int index = indexOfClass(classId);
    return index >= 0 ? classes_.at(index).version : -1;
}

bool TSClassRegistryImp::executeCommand(const char* text) {
    const std::string_view request = textOrEmpty(text);
    if (request == "?") {
        printHelp();
        return true;
    }
    const int index = request.empty() ? lastCommand_ : indexOfCommand(request);
    if (index < 0)
        return false;
    lastCommand_ = index;
    if (const CommandCallback callback = commands_.at(index).callback)
        callback();
    return true;
}

int TSClassRegistryImp::listCommands(PrintFunction print) const {
    print("\n");
    for (const CommandRecord& command : commands_)
        print("\t%s\n", command.name.c_str());
    return print("\n");
}

int TSClassRegistryImp::indexOfCommand(std::string_view text) const {
    return commands_.indexWhere(
        [text](const CommandRecord& command) { return sameName(command.name, commandName(text)); });
}

void TSClassRegistryImp::printHelp() const {
    TSConsole& console = *qel_.getConsole();
    for (const CommandRecord& command : commands_)
        console.print("\n%s", command.name.c_str());
    console.print("\n");
}

} // namespace tessara
