#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptedRun.h"

// While nobody sees the window (minimised, on another workspace) the loop
// runs no update and no draw and waits a bounded time for the window system
// instead of polling; a stop request still ends the run.
namespace {
using Call = ScriptedWindow::Call;

// The trace from its next line on.
struct TraceMark {
  explicit TraceMark(CallJournal& j) : journal(j) {
    journal.sync();
    from = journal.trace.size();
  }
  Lines since() {
    journal.sync();
    return Lines(journal.trace.begin() + static_cast<std::ptrdiff_t>(from), journal.trace.end());
  }
  CallJournal& journal;
  std::size_t from;
};
}  // namespace

// Minimised (GLFW on Windows also says 0 x 0): each iteration only waits,
// and what arrives meanwhile is delivered by the waits. Restored, the next
// iteration draws at once, one update and one draw, at the size it had and
// at the pointer's last position.
TEST(Resting, NoFrameWhileUnseenAndOneAtOnceWhenSeenAgain) {
  Harness h;
  auto journal = startTracingApp(h)->journal();
  h.frames(1);
  h.window->queueIconify(true);
  h.window->queueFramesWanted(false);
  h.frames(1);
  const int swaps = h.window->swaps, polls = h.window->polls;

  TraceMark mark(*journal);
  h.window->queueMove(300, 200);
  h.frames(3);
  h.window->queueIconify(false);
  h.window->queueFramesWanted(true);
  h.frames(2);
  const std::string frame = "renderer: StartRender Viewport 1024x768 Clear SetupScreen 1024x768";
  EXPECT_EQ(mark.since(),
            (Lines{"window: Wait", "mouseMoved 300 200", "window: Wait Wait Wait",
                   "windowResized 1024 768", "window: MakeCurrent", "update 300 200 1024x768",
                   "window: RefreshSize", frame, "draw 300 200 1024x768", "window: Swap Poll",
                   "renderer: FinishRender"}));
  EXPECT_EQ(h.window->swaps, swaps + 1);
  EXPECT_EQ(h.window->polls, polls + 1);
  EXPECT_EQ(h.window->waits, 4);
  EXPECT_GT(h.window->lastWaitSeconds, 0) << "a wait, not a poll";
  EXPECT_LE(h.window->lastWaitSeconds, 0.1) << "bounded, so that a stop is seen at once";
}

// A window that nobody would see from the start is still shown by the first
// frame, and only then rests.
TEST(Resting, TheFirstFrameIsDrawnAndShownAnyway) {
  Harness h;
  auto journal = startTracingApp(h)->journal();
  h.window->framesWanted = false;
  h.frames(3);
  EXPECT_TRUE(h.window->visible);
  EXPECT_EQ(journal->count("update"), 1);
  EXPECT_EQ(journal->count("draw"), 1);
  EXPECT_EQ(h.window->swaps, 1);
  EXPECT_EQ(h.window->polls, 1);
  EXPECT_EQ(h.window->waits, 2);
}

// Every stop, arriving while the window rests: the run ends within two
// waits after it, with the status of the stop, exit once and nothing drawn meanwhile.
TEST_P(StopTrigger, EndsTheRunWhileTheWindowRests) {
  const StopCase& c = GetParam();
  ScriptedRun run;
  ScriptedWindow& w = *run.window;
  // Delivered at each poll or wait from then on; the stop comes at the
  // third. A missed stop ends the run after 20 with status -1 instead of
  // hanging the test.
  int delivered = 0;
  std::function<void()> count;
  count = [&w, &c, &count, &delivered] {
    ++delivered;
    if (delivered == 3) c.trigger(w);
    if (delivered >= 20) ofExit(-1);
    w.queueAction(count);
  };
  run.at("draw", 2, [&] {
    w.queueFramesWanted(false);
    w.queueAction(count);
  });

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = run();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(status, c.status);
  EXPECT_EQ(run.journal->count("update"), 2);
  EXPECT_EQ(run.journal->count("draw"), 2);
  EXPECT_EQ(run.journal->count("exit"), 1);
  EXPECT_EQ(run.journal->count("destroyed"), 1);
  EXPECT_EQ(w.count(Call::Close), c.closes);
  EXPECT_EQ(w.polls, 2);
  EXPECT_GE(w.waits, 2);
  EXPECT_LE(w.waits, 4);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}
