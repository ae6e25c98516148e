// Out of sight under a window manager (minimised, on another workspace, or
// marked hidden and left mapped):
// swarm rests, every stop still ends the run at once, and back in sight it
// draws again at once and follows the pointer.
#include <signal.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <tuple>

#include "Desktop.h"
#include "ProcessTime.h"
#include "SwarmRun.h"

namespace {
// A drawing loop spends a core or more (170 to 380 % measured here); a
// resting one well under 1 %. 10 % holds on a busy machine too: it is the
// program's processor time over the wall clock's 2 s, which a busy machine
// only lowers.
constexpr double restingShare = 10;

// swarm under openbox, the pointer parked off the window (the swarm frozen
// until it moves), seen drawing.
struct DesktopRun : SwarmRun {
  ChildProcess windowManager;

  testing::AssertionResult start() {
    if (!session.start()) return testing::AssertionFailure() << "Xvfb did not start";
    testing::AssertionResult wm = startWindowManager(
        session, windowManager, std::string(SWARM_CAPTURE_DIR) + "/../openbox-home");
    if (!wm) return wm;
    if (!session.movePointer(offWindowX, offWindowY)) {
      return testing::AssertionFailure() << "could not park the pointer";
    }
    if (!session.launch(swarmCommand())) return testing::AssertionFailure() << "could not start";
    if (!session.waitForWindow()) return testing::AssertionFailure() << "no visible window";
    if (session.waitForPicture().empty()) return testing::AssertionFailure() << "no picture";
    return testing::AssertionSuccess();
  }
};

const Hiding hidings[] = {minimised(), onAnotherWorkspace(), unmapped(), markedHidden()};

class OutOfSight : public testing::TestWithParam<Hiding> {};
}  // namespace

TEST_P(OutOfSight, RestsThenDrawsAtOnceAndFollowsThePointer) {
  DesktopRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(GetParam().hide(run.session)) << "still in sight";
  sleepFor(0.5);

  const double share = processorShare({run.session.app().pid()}, 2);
  EXPECT_LT(share, restingShare) << "% of one core while out of sight";
  ASSERT_TRUE(run.session.app().alive());

  ASSERT_TRUE(GetParam().restore(run.session)) << "not back in sight";
  EXPECT_TRUE(run.drawsAtSize(1024, 768));
  EXPECT_TRUE(swarmStays(run.session)) << "the pointer has not moved yet";
  ASSERT_TRUE(run.pointerTo(600, 400));
  EXPECT_TRUE(swarmMoves(run.session));
  ASSERT_TRUE(run.session.x().requestClose(run.session.window()));
  EXPECT_TRUE(run.endsCleanly());
}

INSTANTIATE_TEST_SUITE_P(All, OutOfSight, testing::ValuesIn(hidings),
                         [](const testing::TestParamInfo<Hiding>& info) {
                           return std::string(info.param.name);
                         });

namespace {
struct Stop {
  const char* name;
  std::function<bool(XSession&)> trigger;
};
void PrintTo(const Stop& s, std::ostream* os) { *os << s.name; }
std::function<bool(XSession&)> sendSignal(int sig) {
  return [sig](XSession& s) { return s.app().signal(sig); };
}
const Stop stops[] = {
    {"CloseRequest", [](XSession& s) { return s.x().requestClose(s.window()); }},
    {"SIGTERM", sendSignal(SIGTERM)},
    {"SIGQUIT", sendSignal(SIGQUIT)},
    {"SIGINT", sendSignal(SIGINT)},
    {"SIGHUP", sendSignal(SIGHUP)},
    {"SIGABRT", sendSignal(SIGABRT)},
};

class StopOutOfSight : public testing::TestWithParam<std::tuple<Hiding, Stop>> {};
}  // namespace

// Each stop, while the window rests out of sight, ends the run within half a
// second of the program's own time (the wall clock less its waits for a
// processor), with status 0 and without a word.
TEST_P(StopOutOfSight, EndsTheRunAtOnce) {
  const auto& [hiding, stop] = GetParam();
  DesktopRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(hiding.hide(run.session)) << "still in sight";
  sleepFor(0.3);  // resting by now
  ASSERT_TRUE(stop.trigger(run.session));
  EndTime end(run.session.app());
  EXPECT_TRUE(endsCleanlyWithin(run.session.app(), end));
  RecordProperty("end", end.describe());
}

INSTANTIATE_TEST_SUITE_P(All, StopOutOfSight,
                         testing::Combine(testing::ValuesIn(hidings), testing::ValuesIn(stops)),
                         [](const testing::TestParamInfo<std::tuple<Hiding, Stop>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });
