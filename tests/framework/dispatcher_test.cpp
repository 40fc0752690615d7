#include "interfaces/events.h"
#include "interfaces/host_events.h"
#include "tests/support/qel/live_qel.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

std::string heard;

TSEventDispatcher& dispatcher() {
    return *theQel()->getEventDispatcher();
}

bool fire(TSEvent&& event, Delivery delivery = Delivery::Queued) {
    return dispatcher().fire(event.kind(), event, delivery);
}

template <char Name>
void listener(TSEvent&) {
    heard += Name;
}

void leaver(TSEvent& event) {
    heard += 'x';
    dispatcher().removeHandler(event.kind(), leaver);
}

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { heard.clear(); }

    LiveQel live;
};

TEST_F(Dispatcher, AQueuedEventWaitsForTheOneUnderWayAndAnImmediateOneDoesNot) {
    dispatcher().addHandler(EventKind::Host12, [](TSEvent&) {
        fire(TSGroupEvent("queued "));
        fire(TSGroupEvent("immediate "), Delivery::Immediate);
    });
    dispatcher().addHandler(EventKind::Host12, listener<'|'>);
    dispatcher().addHandler(EventKind::Group,
                            [](TSEvent& event) { heard += static_cast<TSGroupEvent&>(event).getName(); });
    EXPECT_TRUE(fire(TSEvent12()));
    EXPECT_EQ(heard, "immediate |queued ");
}

TEST_F(Dispatcher, AHandlerMayRemoveItselfInEitherDelivery) {
    for (const Delivery delivery : {Delivery::Queued, Delivery::Immediate}) {
        heard.clear();
        for (const EventHandler handler : {leaver, listener<'a'>, listener<'b'>})
            dispatcher().addHandler(EventKind::Host12, handler);
        fire(TSEvent12(), delivery);
        fire(TSEvent12(), delivery);
        EXPECT_EQ(heard, "xabab");
        EXPECT_FALSE(dispatcher().removeHandler(EventKind::Host12, leaver));
        EXPECT_TRUE(dispatcher().removeHandler(EventKind::Host12, listener<'a'>));
        EXPECT_TRUE(dispatcher().removeHandler(EventKind::Host12, listener<'b'>));
    }
}

TEST_F(Dispatcher, SuspensionDropsEventsAndIsNotCounted) {
    dispatcher().addHandler(EventKind::Host12, listener<'a'>);
    dispatcher().suspend();
    dispatcher().suspend();
    EXPECT_FALSE(fire(TSEvent12()));
    dispatcher().resume();
    EXPECT_TRUE(fire(TSEvent12()));
    EXPECT_EQ(heard, "a");
}

TEST_F(Dispatcher, AKindWithoutAClassIsDeliveredOnlyImmediately) {
    dispatcher().addHandler(EventKind{4}, listener<'a'>);
    EXPECT_TRUE(fire(TSEvent(EventKind{4})));
    EXPECT_EQ(live.takeOutput(), "UNKNOWN EVENT TYPE BEING CLONED!\n");
    EXPECT_TRUE(fire(TSEvent(EventKind{4}), Delivery::Immediate));
    EXPECT_EQ(heard, "a");

    for (const EventKind outside : {EventKind{-1}, EventKind{20}}) {
        EXPECT_FALSE(dispatcher().addHandler(outside, listener<'a'>));
        EXPECT_FALSE(fire(TSEvent(outside), Delivery::Immediate));
    }
}

TEST_F(Dispatcher, EveryKindOfTheHostCanBeQueued) {
    for (int kind = 0; kind < kEventKindCount; ++kind)
        dispatcher().addHandler(EventKind{kind}, listener<'.'>);
    fire(TSEvent2({1, 2, 3, 4}));
    fire(TSEvent3("three"));
    fire(TSEvent5("five", 5));
    fire(TSEvent6("six"));
    fire(TSEvent8({8, 0}, 8));
    fire(TSPartEvent({9, 0}));
    fire(TSEvent11({1, 2, 3}, {}));
    EXPECT_EQ(heard, ".......");
    EXPECT_EQ(live.takeOutput(), "");
}

} // namespace
} // namespace tessara::testing
