/*
 * Checks which subscribers an Event calls, and in what order, including when a subscriber changes
 * the list during a raise.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Event, RaisingAnEmptyListDoesNothing) {
  engine::Event<int> e;
  e.Raise(1);
  EXPECT_TRUE(e.Empty());
}

TEST(Event, SubscribersRunInSubscriptionOrder) {
  engine::Event<int> e;
  std::vector<int> seen;
  e.Subscribe([&](int v) { seen.push_back(v * 10 + 1); });
  e.Subscribe([&](int v) { seen.push_back(v * 10 + 2); });
  e.Raise(3);
  EXPECT_EQ(seen, (std::vector<int>{31, 32}));
}

TEST(Event, ARaiseWorksOnTheListAsItWasWhenItBegan) {
  engine::Event<> e;
  std::vector<int> seen;
  // Captured by reference and filled in after the first subscriber is added; that works because
  // the lambda reads it only when raised.
  engine::Subscription second;
  e.Subscribe([&] {
    seen.push_back(1);
    e.Unsubscribe(second);                              // removed mid-raise: not called after
    e.Subscribe([&] { seen.push_back(9); });            // added mid-raise: next raise only
  });
  second = e.Subscribe([&] { seen.push_back(2); });
  e.Raise();
  EXPECT_EQ(seen, std::vector<int>{1});
  seen.clear();
  // The first subscriber adds another 9 during this raise too, but it has to wait again, hence {1,
  // 9} and not {1, 9, 9}.
  e.Raise();
  EXPECT_EQ(seen, (std::vector<int>{1, 9}));
}

TEST(Event, ASubscriberMayRemoveItselfWhileRunning) {
  engine::Event<> e;
  int calls = 0;
  engine::Subscription self;
  self = e.Subscribe([&] {
    ++calls;
    e.Unsubscribe(self);
  });
  e.Raise();
  e.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(e.Empty());
}

}  // namespace
