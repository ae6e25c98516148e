// swarm.exe under Wine: its window, its picture, the ways a run ends, and a
// start without OpenGL.
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <regex>

#include "WineRun.h"

namespace {

// Wine turns SIGINT into Ctrl+C only for a program of the console
// subsystem (one with a console of its own); a GUI program such as
// swarm.exe gets nothing. This copy of swarm.exe differs from it only in
// its header's subsystem field, so that the console event reaches its
// handler. Empty on failure.
std::string consoleTwin() {
  std::ifstream in(SWARM_WINDOWS_EXE, std::ios::binary);
  std::string exe((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t peOffsetAt = 0x3c, subsystemInOptionalHeader = 68;
  if (exe.size() < peOffsetAt + 4) return {};
  std::uint32_t pe = 0;
  std::memcpy(&pe, &exe[peOffsetAt], 4);
  const std::size_t field = pe + 24 + subsystemInOptionalHeader;  // 24: signature, file header
  if (exe.compare(pe, 4, std::string("PE\0\0", 4)) != 0 || field + 2 > exe.size()) return {};
  if (exe[field] != 2 || exe[field + 1] != 0) return {};  // 2: Windows GUI
  exe[field] = 3;                                         // 3: Windows console
  const std::string dir = std::string(SWARM_WINE_DIR) + "/console";
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/swarm.exe";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << exe;
  return out.good() ? path : std::string();
}

}  // namespace

TEST(Window, StartsSilentlyHiddenThenShowsA1024x768DrawingAreaWithoutTitle) {
  WineRun run;
  ASSERT_TRUE(run.launch());
  // Each window of the program as first seen, until one is shown: the one
  // shown must have been seen hidden first.
  std::map<XClient::WindowId, bool> seenShown;
  XClient::WindowId window = 0;
  for (const double deadline = now() + patienceSeconds;
       now() < deadline && run.session.app().alive(); sleepFor(0.001)) {
    window = run.session.x().findWindow(run.session.app().pid());
    const auto g = window ? run.session.x().geometry(window) : std::nullopt;
    if (!g) continue;
    seenShown.emplace(window, g->viewable);
    if (g->viewable) break;
  }
  ASSERT_TRUE(window && seenShown.count(window)) << "no window";
  EXPECT_FALSE(seenShown[window]) << "shown when created, before its first frame";
  ASSERT_TRUE(run.session.waitForWindow()) << "the window was never shown";
  const Image first = run.session.waitForPicture();
  ASSERT_FALSE(first.empty()) << "nothing drawn";
  save(first, "first");
  EXPECT_EQ(run.session.app().out(), "");
  EXPECT_EQ(run.session.app().err(), "");
  const auto shown = run.session.x().geometry(run.session.window());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 1024);
  EXPECT_EQ(shown->height, 768);
  EXPECT_EQ(first.width, 1024);
  EXPECT_EQ(first.height, 768);
  for (const char* property : {"WM_NAME", "_NET_WM_NAME"}) {
    EXPECT_EQ(run.session.x().textProperty(run.session.window(), property).value_or(""), "")
        << property;
  }
  // Wine names the X window's class after the exe.
  EXPECT_EQ(run.session.x().textProperty(run.session.window(), "WM_CLASS"),
            std::string("swarm.exe\0swarm.exe\0", 20));
  ASSERT_TRUE(run.pointAt(600, 400));
  EXPECT_TRUE(run.escape());
}

// Never moved, the squares stay where they were placed, pure green; toward
// a pointer in the window they stream, in the colour of its place: as on
// Linux, 8-bit blending of one colour at alpha 10/255.
TEST(Swarm, StaysUntilThePointerComesThenFollowsItInItsColour) {
  WineRun run;
  ASSERT_TRUE(run.start());
  const Image neverMoved = run.session.capture();
  save(neverMoved, "never-moved");
  EXPECT_TRUE(swarmStays(run.session)) << "the squares moved on their own";
  EXPECT_TRUE(drawnInOneColour(neverMoved, {0, 10, 0}));

  // red 99, blue 174 of 255
  ASSERT_TRUE(run.pointAt(700, 300));
  Image coloured;
  EXPECT_TRUE(showsColour(run.session, {4, 10, 7}, coloured));
  save(coloured, "pointer");
  EXPECT_TRUE(swarmMoves(run.session));
  EXPECT_TRUE(run.escape());
}

struct WineStopCase {
  const char* name;
  std::function<bool(XSession&)> trigger;
  bool consoleProgram;  // run the console twin, which Wine sends Ctrl+C
};

std::ostream& operator<<(std::ostream& os, const WineStopCase& c) { return os << c.name; }

class StopTrigger : public testing::TestWithParam<WineStopCase> {};

// Each trigger, sent while the swarm is seen moving, ends the run with
// status 0 and without a word. Wine's own Ctrl+C handler also exits with
// 0, but says so on stderr under WINEDEBUG=fixme+console ("fixme:console:
// default_ctrl_handler Terminating process"): our handler must take it.
TEST_P(StopTrigger, EndsTheRunWithStatusZeroAndNoOutput) {
  const WineStopCase& c = GetParam();
  std::string exe = SWARM_WINDOWS_EXE;
  if (c.consoleProgram) {
    exe = consoleTwin();
    ASSERT_FALSE(exe.empty()) << "could not make the console copy of " << SWARM_WINDOWS_EXE;
  }
  WineRun run;
  ASSERT_TRUE(run.start(exe, {{"WINEDEBUG", "-all,fixme+console"}}));
  ASSERT_TRUE(run.pointAt(600, 400));
  ASSERT_TRUE(swarmMoves(run.session));
  ASSERT_TRUE(c.trigger(run.session));
  EXPECT_TRUE(exitsCleanly(run.session.app(), patienceSeconds));
  EXPECT_EQ(run.session.app().err().find("default_ctrl_handler"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    All, StopTrigger,
    testing::Values(WineStopCase{"Escape",
                                 [](XSession& s) {
                                   return s.xdotool({"key", "Escape"});
                                 },
                                 false},
                    WineStopCase{"CloseRequest",
                                 [](XSession& s) { return s.x().requestClose(s.window()); }, false},
                    WineStopCase{"CtrlC", [](XSession& s) { return s.app().signal(SIGINT); },
                                 true}),
    [](const testing::TestParamInfo<WineStopCase>& info) { return std::string(info.param.name); });

// On an X server without GLX Wine has no OpenGL: the log's error lines on
// stderr, GLFW's first, and status 1.
TEST(StartFailure, WithoutOpenGLReportsWhatFailedAndEndsWithStatusOne) {
  WineRun run;
  ASSERT_TRUE(run.session.start({"-extension", "GLX"}));
  ASSERT_TRUE(run.session.launch({SWARM_WITH_WINE, "--run", SWARM_WINE_DIR, SWARM_WINDOWS_EXE}));
  const std::optional<int> status = run.session.app().wait(patienceSeconds);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(exitCode(*status), 1) << describeStatus(*status);
  EXPECT_EQ(run.session.app().out(), "");
  const std::string err = run.session.app().err();
  const std::vector<std::string> lines = linesOf(err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[ error ] ofAppGLFWWindow: couldn't create GLFW window") << err;
  const std::regex glfwError(R"(\[ error \] ofAppGLFWWindow: \d+: .*)");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], glfwError)) << lines[i];
  }
}
