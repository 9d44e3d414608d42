// The one event type: handlers in order, a subscription that ends its handler
// (also after the event has gone), and changes to the list during a call.
#include "engine/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Event;
using engine::Subscription;

TEST(EventTest, ASubscriptionEndsItsHandlerWhenItEndsAndOutlivesTheEvent) {
    std::vector<std::string> heard;
    auto event = std::make_unique<Event<int>>();
    event->AddListener([&](int v) { heard.push_back("kept " + std::to_string(v)); });
    {
        Subscription scoped =
            event->Subscribe([&](int v) { heard.push_back("scoped " + std::to_string(v)); });
        EXPECT_TRUE(scoped.active());
        (*event)(1);
    }
    event->Invoke(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"kept 1", "scoped 1", "kept 2"}));
    EXPECT_EQ(event->ListenerCount(), 1u);

    // Moved, it ends once; ended after its event is gone, it does nothing.
    Subscription moved = event->Subscribe([](int) {});
    Subscription taker = std::move(moved);
    EXPECT_FALSE(moved.active());
    EXPECT_EQ(event->ListenerCount(), 2u);
    event.reset();
    taker.Cancel();
    EXPECT_FALSE(taker.active());
}

TEST(EventTest, ACallWorksOnTheListAsItWasWhenItBegan) {
    Event<> event;
    std::vector<std::string> heard;
    Subscription second;
    event.AddListener([&] {
        heard.push_back("first");
        second.Cancel(); // removed during the call: still called in this one
        event.AddListener([&] { heard.push_back("added"); });
    });
    second = event.Subscribe([&] { heard.push_back("second"); });
    event.Invoke();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    heard.clear();
    event.RemoveAllListeners();
    event.Invoke();
    EXPECT_TRUE(heard.empty());
}

} // namespace
