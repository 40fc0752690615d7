// The console and what is reached through it: commands, groups and system variables.

#include "framework/base/stream_console.h"
#include "tests/framework/event_log.h"
#include "tests/support/qel/live_qel.h"

#include <gtest/gtest.h>
#include <optional>

namespace tessara::testing {
namespace {

TEST(Console, PrintsPromptsVerbatimAndCutsWhatDoesNotFit) {
    char typed[] = "  overlong 12abc letters\n+2.5e1";
    std::FILE* input = fmemopen(typed, sizeof typed - 1, "r");
    std::string output;
    TSStreamConsole console([&output](const char* text) { output += text; }, input);

    char word[5];
    console.readString("100%s%n: ", word, sizeof word);
    EXPECT_STREQ(word, "over");
    std::int32_t count = 0;
    console.readInt("", count);
    console.readInt("", count);
    EXPECT_EQ(count, 12);
    double size = 0;
    console.readDouble("", size);
    console.readDouble("", size);
    EXPECT_EQ(size, 25.0);
    std::fclose(input);

    console.print("%s", std::string(300, '%').c_str());
    EXPECT_EQ(output, "100%s%n: " + std::string(255, '%'));
}

TEST(Commands, MatchOnTwentyFiveCharactersAndRepeatOnAnEmptyText) {
    LiveQel live;
    TSClassRegistry& registry = live.registry();
    const std::string name(25, 'c');
    registry.addCommand((name + "first").c_str(), [] { theQel()->getConsole()->print("first "); });
    registry.addCommand(name.c_str(), [] { theQel()->getConsole()->print("second "); });

    EXPECT_FALSE(registry.executeCommand(nullptr));
    EXPECT_TRUE(registry.executeCommand(std::string(30, 'C').c_str()));
    EXPECT_FALSE(registry.executeCommand(" ?"));
    EXPECT_TRUE(registry.executeCommand(""));
    EXPECT_EQ(live.takeOutput(), "first first ");

    EXPECT_TRUE(registry.executeCommand("?"));
    EXPECT_EQ(live.takeOutput(), "\ntssetvar\ntsgroups\n" + name + "\n" + name + "\n");
    registry.addCommand("tseditsysvar", [] { theQel()->getConsole()->print("editor"); });
    registry.executeCommand("tssetvar");
    EXPECT_EQ(live.takeOutput(), "editor");
}

TEST(Groups, AreListedInOrderAndOnlyVisibleIsAnnounced) {
    LiveQel live;
    TSDatabase& database = live.database();
    const EventLog events(live.dispatcher());
    database.setGroup("gone", {9});
    database.setGroup("Visible", {1});
    database.setGroup("empty", {});
    database.setGroup("VISIBLE", {3, 2});
    EXPECT_TRUE(database.removeGroup("GONE"));
    EXPECT_EQ(events.take(), "group Visible;group VISIBLE;");

    TSIdList untouched{7};
    EXPECT_FALSE(database.getGroup("gone", untouched));
    EXPECT_EQ(untouched, TSIdList{7});

    EXPECT_TRUE(database.setVariable("Command", "TSGROUPS", false));
    EXPECT_FALSE(readVariable("command"));
    EXPECT_EQ(live.takeOutput(), "\nTessara Groups"
                                 "\n----------------------------"
                                 "\nVisible                       ( 3 2 )"
                                 "\nempty                         ( )"
                                 "\n----------------------------");
}

TEST(Variables, AReadOnlyOneCanBeRemovedButNotChanged) {
    LiveQel live;
    TSDatabase& database = live.database();
    EXPECT_TRUE(database.setVariable("tsmesh slider", "0.1", false));
    EXPECT_TRUE(database.setVariable("TSMESH slider", "0.5", true));
    EXPECT_FALSE(database.setVariable("tsmesh slider", "0.7", false));
    EXPECT_EQ(live.takeOutput(), "\nVariable 'tsmesh slider' is read only");
    const std::optional<TSSystemVariable> slider = database.getVariableAt(3);
    ASSERT_TRUE(slider.has_value());
    EXPECT_EQ(slider->value, "0.5");
    EXPECT_FALSE(database.getVariableAt(4));
    EXPECT_FALSE(database.getVariableAt(-1));

    EXPECT_TRUE(database.setVariable("tsmesh slider", "", false));
    EXPECT_FALSE(database.setVariable("tsmesh slider", nullptr, false));
    EXPECT_FALSE(readVariable("tsmesh slider"));
}

TEST(Variables, BuiltInsAreWritableCutShortAndOutliveTheDatabase) {
    LiveQel live;
    live.set("APPMODE", std::string(200, 'm'));
    live.set("setting", "1");
    live.newDatabase();

    const std::optional<TSSystemVariable> found = live.database().getVariableAt(2);
    ASSERT_TRUE(found.has_value());
    const TSSystemVariable& mode = *found;
    EXPECT_EQ(mode.name, "appmode");
    EXPECT_EQ(mode.value, std::string(135, 'm'));
    EXPECT_TRUE(mode.readOnly);
    EXPECT_FALSE(readVariable("setting"));
}

} // namespace
} // namespace tessara::testing
