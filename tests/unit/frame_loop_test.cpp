#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "ofApp.h"

namespace {
using Call = ScriptedWindow::Call;
}  // namespace

// Setup once, hidden, sized; the first frame before any input; shown between
// the first update and the first draw; then per frame: update, size, viewport,
// clear, view, draw, swap, poll.
class FirstFrames : public testing::TestWithParam<int> {};

TEST_P(FirstFrames, FollowTheFrameOrder) {
  const int k = GetParam();
  ScriptedRun run(k);
  ASSERT_TRUE(run.setUp);
  run.window->queueMove(150.0 / k, 100.0 / k);  // waiting before the first poll
  run.at("draw", 2, [&] { run.window->queueKey(OF_KEY_ESC, true); });
  EXPECT_EQ(run(), 0);

  const std::string frame = "renderer: StartRender Viewport 1024x768 Clear SetupScreen 1024x768";
  EXPECT_EQ(run.journal->trace, (Lines{"window: MakeCurrent",
                                       "setup 1024x768 hidden",
                                       "window: MakeCurrent",
                                       "update 0 0 1024x768",
                                       "window: Show RefreshSize",
                                       frame,
                                       "draw 0 0 1024x768",
                                       "window: Swap Poll",
                                       "renderer: FinishRender",
                                       "mouseMoved 150 100",
                                       "window: MakeCurrent",
                                       "update 150 100 1024x768",
                                       "window: RefreshSize",
                                       frame,
                                       "draw 150 100 1024x768",
                                       "window: Swap Poll",
                                       "renderer: FinishRender",
                                       "keyPressed 27",
                                       "exit",
                                       "destroyed"}));
}

INSTANTIATE_TEST_SUITE_P(PixelScale, FirstFrames, testing::Values(1, 2));

// However many reports one poll delivers, they cost one frame, and the next
// frame's update and draw see only the last position.
TEST(FrameInput, OnePollIsSeenWholeByTheNextFrame) {
  for (int n : {1, 3, 10000}) {
    SCOPED_TRACE(n);
    Harness h;
    auto journal = startTracingApp(h)->journal();
    for (int i = 1; i <= n; ++i) h.window->queueMove(i + 0.5, 2 * i + 0.25);
    h.frames(2);
    EXPECT_EQ(h.window->polls, 2);
    EXPECT_EQ(journal->count("mouseMoved"), n);
    const std::string at = std::to_string(n) + " " + std::to_string(2 * n) + " 1024x768";
    EXPECT_EQ(fromLast(journal->log, "update"), (Lines{"update " + at, "draw " + at}));
  }
}

TEST(FrameInput, AReportArrivingMidFrameWaitsForThatFramesPoll) {
  Harness h;
  auto journal = std::make_shared<CallJournal>(h.window);
  journal->onCall = [&](const std::string& line) {
    if (line == "update 0 0 1024x768") h.window->queueMove(5, 6);
  };
  h.start(std::make_shared<TracingApp>(journal));
  h.frames(2);
  EXPECT_EQ(journal->log,
            (Lines{"setup 1024x768 hidden", "update 0 0 1024x768", "draw 0 0 1024x768",
                   "mouseMoved 5 6", "update 5 6 1024x768", "draw 5 6 1024x768"}));
}

// Escape: the application's keyPressed (priority 100) before the loop's
// listener (200), which sends exit once; the rest of that poll is still
// delivered, repeated Escapes change nothing, no frame follows and the window
// stays open.
TEST(Escape, StopsAfterThePollThatDeliveredIt) {
  ScriptedRun run;
  run.at("draw", 2, [&] {
    ScriptedWindow& w = *run.window;
    w.queueKey(OF_KEY_ESC, true);
    w.queueMove(20, 30);
    w.queueKey(OF_KEY_ESC, true, true);
    w.queueKey(OF_KEY_ESC, true);
    w.queueKey(OF_KEY_ESC, false);
    w.queueKey('a', true);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(
      fromLast(run.journal->log, "draw"),
      (Lines{"draw 0 0 1024x768", "keyPressed 27", "exit", "mouseMoved 20 30", "keyPressed 27",
             "keyPressed 27", "keyReleased 27", "keyPressed 97", "destroyed"}));
  EXPECT_EQ(run.journal->count("update"), 2);
  EXPECT_TRUE(run.window->visible);
  EXPECT_EQ(run.window->count(Call::Close), 0);
}

TEST(Escape, OtherKeysAndItsReleaseDoNothing) {
  for (int key : std::initializer_list<int>{'a', 'q', ' ', 26, 28, OF_KEY_RETURN, OF_KEY_DEL,
                                            OF_KEY_F1, OF_KEY_UNKNOWN}) {
    SCOPED_TRACE(key);
    Harness h;
    auto journal = startTracingApp(h)->journal();
    h.window->queueKey(key, true);
    h.window->queueKey(key, true, true);
    h.window->queueKey(key, false);
    h.window->queueKey(OF_KEY_ESC, false);
    h.frames(3);
    EXPECT_FALSE(h.loop->isStopping());
    EXPECT_EQ(journal->count("exit"), 0);
    EXPECT_EQ(journal->count("draw"), 3);
  }
}

// The close button: exit during the poll; the next iteration closes the
// window without update or draw and, having drawn nothing, waits instead of
// polling; then the loop ends.
TEST(CloseButton, ClosesTheWindowInTheNextIterationWithoutAFrame) {
  ScriptedRun run;
  run.at("draw", 2, [&] { run.window->queueClose(); });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(fromLast(run.journal->trace, "draw"),
            (Lines{"draw 0 0 1024x768", "window: Swap Poll", "renderer: FinishRender", "exit",
                   "window: Close Wait", "destroyed"}));
  EXPECT_EQ(run.journal->count("update"), 2);
  EXPECT_TRUE(run.window->closed);
  EXPECT_FALSE(run.window->visible);
}

TEST_P(StopTrigger, EndsTheRunOnceAndShutsDownOnce) {
  const StopCase& c = GetParam();
  ScriptedRun run;
  struct ExitCounter {
    CallJournal* journal;
    std::vector<int> destroyedAtEach;
    void on(ofEventArgs&) { destroyedAtEach.push_back(journal->count("destroyed")); }
  } exits{run.journal.get(), {}};
  ofGetMainLoop()->exitEvent.add(&exits, &ExitCounter::on, 0);
  run.at("draw", 2, [&] { c.trigger(*run.window); });

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = run();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(status, c.status);
  EXPECT_EQ(run.journal->count("exit"), 1);
  EXPECT_EQ(run.journal->count("destroyed"), 1);
  EXPECT_EQ(run.journal->count("update"), 2);
  EXPECT_EQ(run.journal->count("draw"), 2);
  EXPECT_EQ(run.window->count(Call::Close), c.closes);
  // The loop's exit step, then the shutdown's, after the application is gone.
  EXPECT_EQ(exits.destroyedAtEach, (std::vector<int>{0, 1}));
  ofExitCallback();
  EXPECT_EQ(exits.destroyedAtEach.size(), 2u) << "a second shutdown does nothing";
  ofCoreEvents& e = run.window->events();
  EXPECT_TRUE(e.update.empty() && e.draw.empty() && e.exit.empty() && e.mouseMoved.empty());
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(
    All, StopTrigger,
    testing::Values(
        StopCase{"Escape", [](ScriptedWindow& w) { w.queueKey(OF_KEY_ESC, true); }, 0, 0},
        StopCase{"CloseButton", [](ScriptedWindow& w) { w.queueClose(); }, 0, 1},
        StopCase{"ExitRequest", [](ScriptedWindow&) { ofExit(0); }, 0, 0},
        // A backend that cannot go on asks through its window's input.
        StopCase{"BackendFailure",
                 [](ScriptedWindow& w) { w.queueAction([&w] { w.input().backendFailed(1); }); }, 1,
                 0}),
    stopCaseName);

// Two stops in one poll: exit still runs once; a close request closes the
// window only while nothing else has stopped the run; a later stop sets the
// status, except over a backend's failure.
TEST(StopsInOnePoll, TheWindowClosesOnlyForACloseRequestAlone) {
  using Trigger = void (*)(ScriptedWindow&);
  const Trigger escape = [](ScriptedWindow& w) { w.queueKey(OF_KEY_ESC, true); };
  const Trigger close = [](ScriptedWindow& w) { w.queueClose(); };
  const Trigger exitWith3 = [](ScriptedWindow& w) { w.queueAction([] { ofExit(3); }); };
  const Trigger fail = [](ScriptedWindow& w) {
    w.queueAction([&w] { w.input().backendFailed(1); });
  };
  struct Case {
    const char* name;
    Trigger first, second;
    int status, closes;
  };
  for (const Case& c :
       {Case{"CloseThenClose", close, close, 0, 1}, Case{"CloseThenExit", close, exitWith3, 3, 0},
        Case{"EscapeThenClose", escape, close, 0, 0},
        Case{"EscapeThenExit", escape, exitWith3, 3, 0},
        Case{"FailureThenEscape", fail, escape, 1, 0}}) {
    SCOPED_TRACE(c.name);
    ScriptedRun run;
    run.at("draw", 2, [&] {
      c.first(*run.window);
      c.second(*run.window);
    });
    EXPECT_EQ(run(), c.status);
    EXPECT_EQ(run.journal->count("exit"), 1);
    EXPECT_EQ(run.journal->count("draw"), 2);
    EXPECT_EQ(run.window->count(Call::Close), c.closes);
  }
}

TEST(WindowSetup, ReportsWhetherTheWindowCameUp) {
  for (bool fail : {false, true}) {
    auto window = std::make_shared<ScriptedWindow>();
    window->failSetup = fail;
    EXPECT_EQ(ofSetupWindow(window, ofGLWindowSettings{}), !fail);
    ofExitCallback();
  }
}

// The real swarm on a window shrunk to nothing and to one pixel, and back.
TEST(Extremes, SwarmSurvivesADegenerateWindow) {
  Harness h;
  auto app = std::make_shared<ofApp>();
  h.start(app);
  h.window->queueMove(500, 400);
  h.frames(2);
  for (auto [w, hgt] : {std::make_pair(0, 0), std::make_pair(1, 1), std::make_pair(1024, 768)}) {
    h.window->queueResize(w, hgt);
    h.window->recorder.reset();
    h.frames(3);
    EXPECT_EQ(ofGetWidth(), w);
    EXPECT_EQ(ofGetHeight(), hgt);
    const auto viewports = h.window->recorder.only(RecordingRenderer::Op::Viewport);
    ASSERT_EQ(viewports.size(), 3u);
    EXPECT_EQ(viewports.back().a, w);
    EXPECT_EQ(h.window->recorder.only(RecordingRenderer::Op::DrawRectangle).size(), 1500u);
    for (int i = 0; i < ofApp::squareCount; ++i) {
      ASSERT_TRUE(std::isfinite(app->squareX[i]) && std::isfinite(app->squareY[i]) &&
                  std::isfinite(app->squareSize[i]))
          << i;
    }
  }
}
