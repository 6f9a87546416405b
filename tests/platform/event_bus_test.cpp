/*
 * Checks how a world's event bus delivers events, using handlers that log or count what they hear.
 * A handler stays subscribed through a Subscription handle or through an owning component.
 * Publishing runs the handlers before it returns, so results are compared right after each call,
 * without stepping a frame.
 */
#include "platform/event_bus.h"

#include <string>
#include <vector>

#include "test_support.h"

namespace cf {
namespace {

struct Ping {
  int n = 0;
};
struct Pong {};
// Does nothing itself; it only serves as the owner whose destruction ends a subscription.
struct Listener : Component {};

using EventBusTest = test::WorldTest;

TEST_F(EventBusTest, HandlersHearTheirOwnTypeInSubscriptionOrder) {
  std::vector<std::string> heard;
  EventBus& bus = world->events();
  Subscription a = bus.Subscribe<Ping>([&](const Ping& p) { heard.push_back("a" + std::to_string(p.n)); });
  Subscription b = bus.Subscribe<Ping>([&](const Ping& p) { heard.push_back("b" + std::to_string(p.n)); });
  Subscription c = bus.Subscribe<Pong>([&](const Pong&) { heard.push_back("pong"); });
  Publish(Ping{1});
  bus.Publish(Pong{});
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "pong"}));
  // The count is per event type, so the Pong handler is left out.
  EXPECT_EQ(bus.subscriberCount<Ping>(), 2u);
}

TEST_F(EventBusTest, ChangesDuringADeliveryTakeEffectAfterIt) {
  EventBus& bus = world->events();
  std::vector<std::string> heard;
  // Declared ahead of the first handler, which captures both by reference and changes them during
  // delivery.
  Subscription late, second;
  Subscription first = bus.Subscribe<Ping>([&](const Ping&) {
    heard.push_back("first");
    // Added now: first hears the next event. Removed now: skipped already for this one.
    if (!late.connected()) late = bus.Subscribe<Ping>([&](const Ping&) { heard.push_back("late"); });
    second.Disconnect();
  });
  second = bus.Subscribe<Ping>([&](const Ping&) { heard.push_back("second"); });
  Publish(Ping{});
  EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
  heard.clear();
  Publish(Ping{});
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
}

TEST_F(EventBusTest, AHandlerMayEndItsOwnSubscriptionAndPublishAgain) {
  EventBus& bus = world->events();
  int heard = 0;
  Subscription self;
  self = bus.Subscribe<Ping>([&](const Ping& p) {
    ++heard;
    self.Disconnect();
    // The limit bounds the recursion: were the handler still subscribed, each outer publish would
    // be heard for 1, 2 and 3, giving 6 in all instead of 1.
    if (p.n < 3) Publish(Ping{p.n + 1});  // nested: nobody is left to hear it
  });
  Publish(Ping{1});
  Publish(Ping{1});
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(bus.subscriberCount<Ping>(), 0u);
}

TEST_F(EventBusTest, AComponentsSubscriptionEndsWithTheComponent) {
  EventBus& bus = world->events();
  int heard = 0;
  GameObject* go = GameObject::Create("listener");
  Component* owner = go->AddComponent<Listener>();
  // No handle is kept here; the owner decides how long the subscription lasts.
  bus.Subscribe<Ping>(owner, [&](const Ping&) { ++heard; });
  Publish(Ping{});
  EXPECT_EQ(heard, 1);
  Destroy(go);
  Publish(Ping{});  // asked to go: no longer hears, even before the end of the frame
  Step();
  Publish(Ping{});
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(bus.subscriberCount<Ping>(), 0u);
}

TEST_F(EventBusTest, AHandleMayOutliveItsWorld) {
  int heard = 0;
  Subscription s = world->events().Subscribe<Ping>([&](const Ping&) { ++heard; });
  Subscription moved = std::move(s);
  EXPECT_FALSE(s.connected());
  EXPECT_TRUE(moved.connected());
  // Destroys the bus while the handle still exists, so the handle must notice that its bus has
  // gone.
  world.reset();
  EXPECT_FALSE(moved.connected());
  moved.Disconnect();  // harmless once the bus is gone
  world = std::make_unique<World>();
  Publish(Ping{});
  EXPECT_EQ(heard, 0) << "a fresh world starts with nobody listening";
}

}  // namespace
}  // namespace cf
