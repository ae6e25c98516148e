/*
 * Checks the order in which an event calls its listeners and what counts as the same listener.
 * Recorders append their names to one shared log, so its contents are the call order of a notify.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofEvents.h"

namespace {
struct Recorder {
  std::vector<std::string>* log;
  std::string name;
  void on(ofEventArgs&) { log->push_back(name); }
  // The added quote mark tells this method's calls from those of on() for the same object.
  void other(ofEventArgs&) { log->push_back(name + "'"); }
};
}  // namespace

TEST(ofEvent, ListenersRunByAscendingPriorityTiesInRegistrationOrder) {
  std::vector<std::string> log;
  Recorder a{&log, "a"}, b{&log, "b"}, c{&log, "c"}, d{&log, "d"};
  ofEvent<ofEventArgs> event;
  event.add(&a, &Recorder::on, 200);
  event.add(&b, &Recorder::on, 100);
  event.add(&c, &Recorder::on, 200);
  event.add(&d, &Recorder::on, 0);
  ofEventArgs args;
  event.notify(args);
  EXPECT_EQ(log, (std::vector<std::string>{"d", "b", "a", "c"}));
}

TEST(ofEvent, RegisteringAnEqualListenerAgainReplacesTheEarlierOne) {
  std::vector<std::string> log;
  Recorder a{&log, "a"}, b{&log, "b"};
  ofEvent<ofEventArgs> event;
  event.add(&a, &Recorder::on, 100);
  event.add(&b, &Recorder::on, 100);
  event.add(&a, &Recorder::on, 100);    // moves behind b, not doubled
  event.add(&a, &Recorder::other, 50);  // another method is another listener
  ofEventArgs args;
  event.notify(args);
  EXPECT_EQ(log, (std::vector<std::string>{"a'", "b", "a"}));
  // Both removals repeat the priority given to add; only b is left for the second notify.
  event.remove(&a, &Recorder::on, 100);
  event.remove(&a, &Recorder::other, 50);
  log.clear();
  event.notify(args);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}
