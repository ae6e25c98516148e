// The program's window, the ways a run ends, and a start without a display.
#include <signal.h>

#include <functional>
#include <regex>
#include <sstream>

#include "SwarmRun.h"

TEST(Window, OpensVisibleWithA1024x768DrawingAreaAndNoTitle) {
  SwarmRun run;
  ASSERT_TRUE(run.start());
  // The geometry comes back as an optional, so the assertion below has to stop the test before the
  // three expectations dereference it.
  const auto geometry = run.session.x().geometry(run.session.window());
  ASSERT_TRUE(geometry);
  EXPECT_TRUE(geometry->viewable);
  EXPECT_EQ(geometry->width, 1024);
  EXPECT_EQ(geometry->height, 768);
  // Absent or empty both show no title.
  for (const char* property : {"WM_NAME", "_NET_WM_NAME"}) {
    EXPECT_EQ(run.session.x().textProperty(run.session.window(), property).value_or(""), "")
        << property;
  }
  EXPECT_FALSE(run.session.x().fixedSize(run.session.window())) << "the window must be resizable";
  // The captured picture is measured as well as the window, so the 1024 x 768 size is checked on
  // the pixels read back too.
  const Image first = run.session.capture();
  EXPECT_EQ(first.width, 1024);
  EXPECT_EQ(first.height, 768);
  save(first, "first");
  EXPECT_TRUE(run.escape());
}

// One way to end a run. The trigger returns whether the request could be made, not whether the
// program ended; the test checks that separately.
struct StopCase {
  const char* name;
  std::function<bool(XSession&)> trigger;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

// The signal number is captured by value because the returned function runs long after this call
// has finished, when the test body invokes it.
std::function<bool(XSession&)> sendSignal(int sig) {
  return [sig](XSession& s) { return s.app().signal(sig); };
}

class StopTrigger : public testing::TestWithParam<StopCase> {};

// Each trigger, sent while the swarm is moving, ends the run with status 0
// and without a word.
TEST_P(StopTrigger, EndsTheRunWithStatusZeroAndNoOutput) {
  SwarmRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(600, 400));
  sleepFor(0.2);
  // Without this check, a program that had already ended by itself could be mistaken for one that
  // the trigger stopped.
  ASSERT_TRUE(run.session.app().alive());
  ASSERT_TRUE(GetParam().trigger(run.session));
  EXPECT_TRUE(run.endsCleanly());
}

// A signal left at its default action would kill the process instead of giving an exit status of
// 0, so the five signal cases pass only if the program handles them.
INSTANTIATE_TEST_SUITE_P(
    All, StopTrigger,
    testing::Values(StopCase{"Escape",
                             [](XSession& s) {
                               return s.xdotool({"key", "Escape"});
                             }},
                    StopCase{"CloseRequest",
                             [](XSession& s) { return s.x().requestClose(s.window()); }},
                    StopCase{"SIGTERM", sendSignal(SIGTERM)},
                    StopCase{"SIGQUIT", sendSignal(SIGQUIT)},
                    StopCase{"SIGINT", sendSignal(SIGINT)}, StopCase{"SIGHUP", sendSignal(SIGHUP)},
                    StopCase{"SIGABRT", sendSignal(SIGABRT)}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

struct DisplayCase {
  const char* name;
  std::optional<std::string> display;  // nullopt: DISPLAY unset
};

std::ostream& operator<<(std::ostream& os, const DisplayCase& c) { return os << c.name; }

class WithoutDisplay : public testing::TestWithParam<DisplayCase> {};

// The program says why on standard error and fails, without crashing. The
// window system's own error line may come first.
TEST_P(WithoutDisplay, ReportsThatGlfwCouldNotStartAndFails) {
  ChildProcess app;
  ASSERT_TRUE(app.start({SWARM_BINARY}, {{"DISPLAY", GetParam().display}}));
  // An empty result means the program had not ended in time. Otherwise this is a raw wait status,
  // to be read through the W... macros.
  const std::optional<int> status = app.wait(exitSeconds);
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFEXITED(*status)) << describeStatus(*status);
  EXPECT_NE(WEXITSTATUS(*status), 0);
  EXPECT_EQ(app.out(), "");

  const std::string err = app.err();
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Guards both back() calls below: at least one line read means that err holds at least one
  // character.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[ error ] ofAppGLFWWindow: couldn't init GLFW") << err;
  // getline drops the newline, so only the raw text can show that the last line was terminated.
  EXPECT_EQ(err.back(), '\n');
  const std::regex glfwError(R"(\[ error \] ofAppGLFWWindow: \d+: .*)");
  // Covers all lines but the last: with three lines, i takes 0 and 1; with one, the loop is
  // skipped.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], glfwError)) << lines[i];
  }
}

INSTANTIATE_TEST_SUITE_P(All, WithoutDisplay,
                         testing::Values(DisplayCase{"Unset", std::nullopt},
                                         DisplayCase{"Empty", ""},
                                         // No server listens on so high a number.
                                         DisplayCase{"Unserved", ":65000"}),
                         [](const testing::TestParamInfo<DisplayCase>& info) {
                           return std::string(info.param.name);
                         });
