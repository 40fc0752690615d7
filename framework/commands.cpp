#include "framework/commands.h"

#include "framework/database_imp.h"

namespace tessara {

void tsgroupsCommand() {
    const auto* database = dynamic_cast<const TSDatabaseImp*>(currentDatabase());
    if (!database)
        return;
    constexpr const char* kRule = "\n----------------------------";
    TSConsole& console = *theQel()->getConsole();
    console.print("\nTessara Groups");
    console.print("%s", kRule);
    for (const TSGroup& group : database->groups()) {
        console.print("\n%-30s(", group.name.c_str());
        for (const ObjectId id : group.ids)
            console.print(" %d", static_cast<std::int32_t>(id));
        console.print(" )");
    }
    console.print("%s", kRule);
}

void tssetvarCommand() {
    theQel()->getClassRegistry()->executeCommand("tseditsysvar");
}

} // namespace tessara
