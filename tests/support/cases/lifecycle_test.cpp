// The program's window, the ways a run ends, and starts that fail: run
// against each Linux build of the program that SWARM_BINARY names (the
// native one in tests/integration, arm64 under qemu in tests/arm64).
#include <signal.h>

#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>

#include "SwarmRun.h"

TEST(Window, OpensVisibleWithA1024x768DrawingAreaAndNoTitle) {
  SwarmRun run;
  ASSERT_TRUE(run.launch());
  // Found whether mapped or not, so that a window never shown fails here.
  ASSERT_TRUE(run.session.waitForCreatedWindow()) << "no window";
  ASSERT_TRUE(run.session.waitUntilViewable()) << "the window was never shown";
  ASSERT_FALSE(run.session.waitForPicture().empty()) << "nothing drawn";
  const auto geometry = run.session.x().geometry(run.session.window());
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 1024);
  EXPECT_EQ(geometry->height, 768);
  // Absent or empty both show no title.
  for (const char* property : {"WM_NAME", "_NET_WM_NAME"}) {
    EXPECT_EQ(run.session.x().textProperty(run.session.window(), property).value_or(""), "")
        << property;
  }
  // Instance and class: the program's name, which its desktop entry names.
  EXPECT_EQ(run.session.x().textProperty(run.session.window(), "WM_CLASS"),
            std::string("swarm\0swarm\0", 12));
  EXPECT_FALSE(run.session.x().fixedSize(run.session.window())) << "the window must be resizable";
  const Image first = run.session.capture();
  EXPECT_EQ(first.width, 1024);
  EXPECT_EQ(first.height, 768);
  save(first, "first");
  EXPECT_TRUE(run.escape());
}

struct StopCase {
  const char* name;
  std::function<bool(XSession&)> trigger;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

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
  ASSERT_TRUE(swarmMoves(run.session));
  ASSERT_TRUE(GetParam().trigger(run.session));
  EXPECT_TRUE(run.endsCleanly());
}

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

// Where the program starts: the display it is given, and whether GLEW's
// loader is replaced by one that fails.
// The X server going away mid-run ends the run with one error line in the
// log's format and status 1, not with Xlib's own message.
TEST(DisplayLost, EndsTheRunWithOneErrorLineAndStatusOne) {
  SwarmRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(600, 400));
  ASSERT_TRUE(swarmMoves(run.session));
  run.session.stopServer();
  const std::optional<int> status = run.session.app().wait(patienceSeconds);
  ASSERT_TRUE(status) << "still running without its display";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describeStatus(*status);
  EXPECT_EQ(run.session.app().out(), "");
  EXPECT_EQ(run.session.app().err(),
            "[ error ] ofAppGLFWWindow: lost the connection to the display\n");
}

struct StartFailureCase {
  const char* name;
  enum class Display { Unset, Empty, Unserved, WithoutGlx } display;
  bool glewFails;
  const char* lastLine;  // on standard error
};

std::ostream& operator<<(std::ostream& os, const StartFailureCase& c) { return os << c.name; }

class StartFailure : public testing::TestWithParam<StartFailureCase> {};

// The program says why on standard error in its last line and fails with
// status 1, without crashing. Only the window system's own error lines may
// come first.
TEST_P(StartFailure, ReportsWhatFailedAndEndsWithStatusOne) {
  using Display = StartFailureCase::Display;
  const StartFailureCase& c = GetParam();
  XvfbServer server;
  ChildProcess::EnvChanges env;
  switch (c.display) {
    case Display::Unset: env["DISPLAY"] = std::nullopt; break;
    case Display::Empty: env["DISPLAY"] = ""; break;
    // No server listens on so high a number.
    case Display::Unserved: env["DISPLAY"] = ":65000"; break;
    case Display::WithoutGlx:
      ASSERT_TRUE(server.start({"-extension", "GLX"}));
      env["DISPLAY"] = server.display();
      break;
  }
  if (c.glewFails) {
    ASSERT_TRUE(server.start());
    env["DISPLAY"] = server.display();
    env["LD_PRELOAD"] = SWARM_GLEW_FAILURE;
    // A sanitizer runtime need not come first when a library is preloaded.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
  }
  ChildProcess app;
  ASSERT_TRUE(app.start(swarmCommand(), env));
  const std::optional<int> status = app.wait(patienceSeconds);
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describeStatus(*status);
  EXPECT_EQ(app.out(), "");

  const std::string err = app.err();
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), c.lastLine) << err;
  EXPECT_EQ(err.back(), '\n');
  const std::regex glfwError(R"(\[ error \] ofAppGLFWWindow: \d+: .*)");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], glfwError)) << lines[i];
  }
}

using Display = StartFailureCase::Display;
constexpr const char* noGlfw = "[ error ] ofAppGLFWWindow: couldn't init GLFW";

INSTANTIATE_TEST_SUITE_P(
    All, StartFailure,
    testing::Values(StartFailureCase{"DisplayUnset", Display::Unset, false, noGlfw},
                    StartFailureCase{"DisplayEmpty", Display::Empty, false, noGlfw},
                    StartFailureCase{"DisplayUnserved", Display::Unserved, false, noGlfw},
                    StartFailureCase{"ServerWithoutGlx", Display::WithoutGlx, false,
                                     "[ error ] ofAppGLFWWindow: couldn't create GLFW window"},
                    // GLEW_ERROR_NO_GL_VERSION, as the stand-in returns it.
                    StartFailureCase{
                        "GlewFails", Display::Unset, true,
                        "[ error ] ofAppRunner: couldn't init GLEW: Missing GL version"}),
    [](const testing::TestParamInfo<StartFailureCase>& info) {
      return std::string(info.param.name);
    });
