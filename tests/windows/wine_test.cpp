// swarm.exe under Wine: its window and icon, its picture, minimised and
// restored, the ways a run ends, a start from a console, and a start without
// OpenGL with and without a console to say so.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <vector>

#include "ProcessTime.h"
#include "StaysThenFollows.h"
#include "Troubleshooting.h"
#include "WineRun.h"

namespace {

// Wine turns SIGINT into Ctrl+C only for a program of the console
// subsystem (one with a console of its own); a GUI program such as
// swarm.exe gets nothing. This copy of swarm.exe differs from it only in
// its header's subsystem field, so that the console event reaches its
// handler. Empty on failure.
std::string consoleTwin() {
  std::string exe = fileText(SWARM_WINDOWS_EXE);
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

// The images of swarm.ico stored as bitmaps (16 to 128 pixels), as
// _NET_WM_ICON holds an icon: one ARGB value a pixel, rows top to bottom,
// by side.
std::map<int, std::vector<unsigned long>> iconImages() {
  const std::string ico = fileText(SWARM_WINDOWS_ICON);
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(ico[at]) |
                                 static_cast<unsigned char>(ico[at + 1]) << 8);
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  std::map<int, std::vector<unsigned long>> images;
  for (unsigned i = 0; ico.size() >= 6 && i < u16(4); ++i) {
    const std::size_t entry = 6 + 16 * i, at = u32(entry + 12);
    const int side = static_cast<unsigned char>(ico[entry]);
    // A BITMAPINFOHEADER of 32 bits a pixel, BGRA rows bottom to top.
    if (side == 0 || at + 40 + 4u * side * side > ico.size() || u16(at + 14) != 32) continue;
    std::vector<unsigned long>& argb = images[side];
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const std::size_t p = at + 40 + 4 * (static_cast<std::size_t>(side - 1 - y) * side + x);
        argb.push_back(u32(p));  // B, G, R, A little-endian: 0xAARRGGBB
      }
    }
  }
  return images;
}

// The highest green in the top-left 32 x 32 pixels of `image`.
int cornerGreen(const Image& image) {
  int most = 0;
  for (int y = 0; y < 32 && y < image.height; ++y) {
    for (int x = 0; x < 32 && x < image.width; ++x) most = std::max(most, image.at(x, y).g);
  }
  return most;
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

// The title bar, the taskbar and Alt+Tab show swarm's icon: Wine puts the
// window's large and small icons (ICON_BIG, ICON_SMALL) on its X window as
// _NET_WM_ICON, and each is swarm.ico's image of that size, pixel for pixel,
// not Windows' default application icon.
TEST(Window, ShowsSwarmsIconAtTheLargeAndTheSmallSize) {
  WineRun run;
  ASSERT_TRUE(run.start());
  const std::vector<unsigned long> property =
      run.session.x().cardinals(run.session.window(), "_NET_WM_ICON");
  const std::map<int, std::vector<unsigned long>> expected = iconImages();
  ASSERT_TRUE(expected.count(32) && expected.count(16)) << SWARM_WINDOWS_ICON;
  std::map<int, std::vector<unsigned long>> shown;
  for (std::size_t at = 0; at + 2 <= property.size();) {
    const unsigned long width = property[at], height = property[at + 1];
    at += 2;
    if (width != height || at + width * height > property.size()) break;
    shown[static_cast<int>(width)].assign(
        property.begin() + static_cast<std::ptrdiff_t>(at),
        property.begin() + static_cast<std::ptrdiff_t>(at + width * height));
    at += width * height;
  }
  for (const int side : {32, 16}) {
    ASSERT_TRUE(shown.count(side)) << "no " << side << " x " << side << " icon";
    const std::vector<unsigned long>& image = shown[side];
    int different = 0;
    for (std::size_t i = 0; i < image.size(); ++i) different += image[i] != expected.at(side)[i];
    EXPECT_EQ(different, 0) << "pixels of the " << side << " x " << side
                            << " icon that are not swarm.ico's";
  }
  ASSERT_TRUE(run.pointAt(600, 400));
  EXPECT_TRUE(run.escape());
}

// As on Linux: never moved, the squares stay where they were placed, pure
// green; toward a pointer in the window they stream, in the colour of its
// place (red 99, blue 174 of 255), in 8-bit blending at alpha 10/255.
TEST(Swarm, StaysUntilThePointerComesThenFollowsItInItsColour) {
  WineRun run;
  ASSERT_TRUE(run.start());
  staysUntilThePointerComesThenFollowsIt(run, {1024, 768, 700, 300, {4, 10, 7}});
  EXPECT_TRUE(run.escape());
}

// Minimised and restored under a window manager: the squares relocated while
// the window was minimised (GLFW on Windows reports it as 0 x 0 then) land all
// over it, so the frames after the restore show no streak from the top-left
// corner: the corner is no brighter than the swarm, streaming round a
// pointer far from it, leaves it before.
TEST(Window, MinimisedAndRestoredShowsNoStreakFromTheCorner) {
  WineRun run;
  ASSERT_TRUE(run.session.start());
  ChildProcess windowManager;
  ASSERT_TRUE(startWindowManager(run.session, windowManager));
  ASSERT_TRUE(run.launch());
  ASSERT_TRUE(run.session.waitForWindow()) << "no window";
  ASSERT_FALSE(run.session.waitForPicture().empty()) << "no picture";
  ASSERT_TRUE(run.pointAt(700, 500));
  ASSERT_TRUE(swarmMoves(run.session));
  ASSERT_TRUE(run.session.waitForFrames(40)) << "the swarm did not gather";
  int before = 0;
  for (int frame = 0; frame < 20; ++frame) {
    ASSERT_TRUE(run.session.waitForFrames(1));
    before = std::max(before, cornerGreen(run.session.capture()));
  }
  // Squares that pass the corner leave a few layers there (up to 8 seen);
  // the streak about 25.
  const int fewLayers = layerLadder({0, 10, 0})[10].g;
  ASSERT_LE(before, fewLayers) << "the corner is lit before the test";

  const XClient::WindowId window = run.session.window();
  const auto state = [&] {
    const std::vector<unsigned long> s = run.session.x().cardinals(window, "WM_STATE");
    return s.empty() ? 0ul : s[0];  // 1 normal, 3 iconic
  };
  ASSERT_TRUE(run.session.xdotool({"windowminimize", std::to_string(window)}));
  for (const double deadline = now() + patienceSeconds; state() != 3 && now() < deadline;) {
    sleepFor(0.01);
  }
  ASSERT_EQ(state(), 3ul) << "not minimised";
  // While minimised nothing reaches the screen and the program rests: with
  // the wineserver it spends a small share of one core (a loop that went on
  // drawing, or spinning on the 0 x 0 window, spends 25 % and more).
  const pid_t server = wineServer();
  ASSERT_NE(server, 0) << "no wineserver for the tests' prefix";
  sleepFor(0.5);
  EXPECT_LT(processorShare({run.session.app().pid(), server}, 2), 10)
      << "% of one core while minimised, swarm.exe and wineserver";
  ASSERT_TRUE(run.session.app().alive());

  ASSERT_TRUE(run.session.xdotool({"windowactivate", std::to_string(window)}));
  ASSERT_TRUE(run.session.waitUntilViewable()) << "not restored";
  int after = 0;
  Image brightest;
  for (int frame = 0; frame < 10; ++frame) {
    ASSERT_TRUE(run.session.waitForFrames(1)) << "no frame after the restore";
    const Image shown = run.session.capture();
    if (cornerGreen(shown) >= after) {
      after = cornerGreen(shown);
      brightest = shown;
    }
  }
  save(brightest, "restored");
  EXPECT_LE(after, fewLayers) << "the corner after the restore, against " << before << " before";
  // A click on the window gives it the keyboard focus, as a user gives it
  // before typing. The restore alone may not: Wine 10 applies the restore
  // only after it has answered openbox's WM_TAKE_FOCUS, which it refuses to
  // a window still minimised, and the focus stays with openbox.
  ASSERT_TRUE(run.session.xdotool({"click", "1"}));
  ASSERT_TRUE(run.session.waitForFrames(2)) << "the click ended the run";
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

// Each trigger but Escape (a minimised window has no keyboard focus), sent
// while the window is minimised under a window manager, ends the run within
// half a second of the program's own time (the wall clock less its waits
// for a processor), with status 0 and without a word.
TEST_P(StopTrigger, EndsTheRunWithinHalfASecondWhileMinimised) {
  const WineStopCase& c = GetParam();
  if (std::string(c.name) == "Escape") GTEST_SKIP() << "no keyboard focus while minimised";
  std::string exe = SWARM_WINDOWS_EXE;
  if (c.consoleProgram) {
    exe = consoleTwin();
    ASSERT_FALSE(exe.empty()) << "could not make the console copy of " << SWARM_WINDOWS_EXE;
  }
  WineRun run;
  ASSERT_TRUE(run.session.start());
  ChildProcess windowManager;
  ASSERT_TRUE(startWindowManager(run.session, windowManager));
  ASSERT_TRUE(run.start(exe, {{"WINEDEBUG", "-all,fixme+console"}}));
  ASSERT_TRUE(minimised().hide(run.session)) << "not minimised";
  sleepFor(0.3);  // resting by now
  ASSERT_TRUE(c.trigger(run.session));
  EndTime end(run.session.app());
  EXPECT_TRUE(endsCleanlyWithin(run.session.app(), end));
  RecordProperty("end", end.describe());
  EXPECT_EQ(run.session.app().err().find("default_ctrl_handler"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    All, StopTrigger,
    testing::Values(
        WineStopCase{"Escape",
                     [](XSession& s) {
                       return s.xdotool({"key", "Escape"});
                     },
                     false},
        WineStopCase{"CloseRequest", [](XSession& s) { return s.x().requestClose(s.window()); },
                     false},
        WineStopCase{"CtrlC", [](XSession& s) { return s.app().signal(SIGINT); }, true},
        WineStopCase{"Taskkill",
                     [](XSession& s) {
                       return runInWine(s.display(), {"taskkill", "/IM", "swarm.exe"}).code == 0;
                     },
                     false},
        WineStopCase{"EndOfSession",
                     [](XSession& s) {
                       return runInWine(s.display(), {SWARM_WINE_PROBE, "end-session"}).code == 0;
                     },
                     false}),
    [](const testing::TestParamInfo<WineStopCase>& info) { return std::string(info.param.name); });

// The error lines of a start without OpenGL, GLFW's first: each in the log's
// format, then the window's, then what to do; each one listed in the
// troubleshooting page.
testing::AssertionResult logsWhyTheWindowFailed(const std::vector<std::string>& lines) {
  const std::regex glfwError(R"(\[ error \] ofAppGLFWWindow: \d+: .*)");
  const std::vector<std::string> last{
      "[ error ] ofAppGLFWWindow: couldn't create GLFW window",
      "[ error ] ofAppGLFWWindow: swarm needs OpenGL 2.1 or later: update the graphics driver, "
      "or run it on a display that has OpenGL"};
  if (lines.size() <= last.size()) return testing::AssertionFailure() << "too few lines";
  const std::size_t glfwLines = lines.size() - last.size();
  for (std::size_t i = 0; i < glfwLines; ++i) {
    if (!std::regex_match(lines[i], glfwError)) {
      return testing::AssertionFailure() << "not GLFW's error line: " << lines[i];
    }
  }
  if (!std::equal(last.begin(), last.end(), lines.begin() + glfwLines)) {
    return testing::AssertionFailure()
           << "the last lines: " << lines[glfwLines] << " / " << lines.back();
  }
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return listedInTroubleshooting(all);
}

// Started from a console (the tests' probe stands in for cmd: a console of
// its own, the program started in it with no standard handles), the program
// writes its error lines there, and Ctrl+C there ends its run with status 0.
// "attach": started without a console, as a GUI program is on Windows, it
// attaches itself to its parent's; "inherit": Wine hands it the console at
// its start.
struct ConsoleCase {
  const char* name;
  const char* mode;
  bool openGL;  // false: the X server has no GLX, so the start fails
};
void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }
class StartedFromAConsole : public testing::TestWithParam<ConsoleCase> {};

TEST_P(StartedFromAConsole, WritesThereAndHearsCtrlCThere) {
  const ConsoleCase& c = GetParam();
  WineRun run;
  ASSERT_TRUE(run.session.start(c.openGL ? std::vector<std::string>{}
                                         : std::vector<std::string>{"-extension", "GLX"}));
  ASSERT_TRUE(run.session.launch({SWARM_WITH_WINE, "--run", SWARM_WINE_DIR, SWARM_WINE_PROBE,
                                  "console", c.mode, SWARM_WINDOWS_EXE}));
  if (c.openGL) {
    // The program's own window (the probe's console has one too), while the
    // probe waits for the program: once it has ended, its answer says why.
    const std::string windowClass("swarm.exe\0swarm.exe\0", 20);
    XClient::WindowId window = 0;
    for (const double deadline = now() + patienceSeconds;
         now() < deadline && !window && run.session.app().alive(); sleepFor(0.01)) {
      window = run.session.x().findWindowWith("WM_CLASS", windowClass);
    }
    ASSERT_TRUE(window) << "no window; " << run.account();
    Image picture;
    for (const double deadline = now() + patienceSeconds;
         now() < deadline && !picture.anyNonBlack(); sleepFor(0.01)) {
      picture = run.session.x().capture(window);
    }
    ASSERT_TRUE(picture.anyNonBlack()) << "nothing drawn; " << run.account();
    ASSERT_EQ(runInWine(run.session.display(), {SWARM_WINE_PROBE, "ctrl-c"}).code, 0);
  }
  const std::optional<int> status = run.session.app().wait(patienceSeconds);
  ASSERT_TRUE(status) << "still running; " << run.account();
  ASSERT_EQ(exitCode(*status), 0) << run.session.app().err();
  std::vector<std::string> rows = linesOf(run.session.app().out());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), c.openGL ? "status 0" : "status 1");
  rows.erase(rows.begin());
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  if (c.openGL) {
    EXPECT_EQ(rows, std::vector<std::string>{}) << "an ordinary run writes nothing";
  } else {
    EXPECT_TRUE(logsWhyTheWindowFailed(rows)) << run.session.app().out();
  }
}

INSTANTIATE_TEST_SUITE_P(All, StartedFromAConsole,
                         testing::Values(ConsoleCase{"AttachedWithoutOpenGL", "attach", false},
                                         ConsoleCase{"InheritedWithoutOpenGL", "inherit", false},
                                         ConsoleCase{"AttachedCtrlC", "attach", true}),
                         [](const testing::TestParamInfo<ConsoleCase>& info) {
                           return std::string(info.param.name);
                         });

// Started as Explorer, the Start menu or a shortcut start it (start /wait:
// no console, no standard handles), a start without OpenGL shows a message
// box titled "swarm" with the error lines, the last of them what to do;
// closed, the run ends with status 1.
TEST(StartFailure, WithoutAConsoleShowsAMessageBoxThenEndsWithStatusOne) {
  WineRun run;
  ASSERT_TRUE(run.session.start({"-extension", "GLX"}));
  ASSERT_TRUE(run.session.launch(
      {SWARM_WITH_WINE, "--run", SWARM_WINE_DIR, "start", "/wait", "/unix", SWARM_WINDOWS_EXE}));
  const Ran box = runInWine(run.session.display(), {SWARM_WINE_PROBE, "texts", "swarm"});
  ASSERT_EQ(box.code, 0) << "no message box: " << box.out;
  // The box's button, then its text.
  std::vector<std::string> lines = linesOf(box.out);
  ASSERT_GE(lines.size(), 2u) << box.out;
  EXPECT_EQ(lines.front(), "OK");
  lines.erase(lines.begin());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  EXPECT_TRUE(logsWhyTheWindowFailed(lines)) << box.out;

  // The box is a window titled "swarm"; its close button ends the run.
  XClient::WindowId window = 0;
  for (const double deadline = now() + patienceSeconds; now() < deadline && !window;
       sleepFor(0.01)) {
    window = run.session.x().findWindowWith("WM_NAME", "swarm");
  }
  ASSERT_TRUE(window) << "no X window titled swarm";
  ASSERT_TRUE(run.session.x().requestClose(window));
  const std::optional<int> status = run.session.app().wait(patienceSeconds);
  ASSERT_TRUE(status) << "still running: the box did not close";
  EXPECT_EQ(exitCode(*status), 1) << describeStatus(*status);
}

// On an X server without GLX Wine has no OpenGL: the log's error lines on
// stderr, GLFW's first, and status 1. With the pipes of the test as its
// standard handles no box opens: the run ends by itself.
TEST(StartFailure, WithoutOpenGLReportsWhatFailedAndEndsWithStatusOne) {
  WineRun run;
  ASSERT_TRUE(run.session.start({"-extension", "GLX"}));
  ASSERT_TRUE(run.session.launch({SWARM_WITH_WINE, "--run", SWARM_WINE_DIR, SWARM_WINDOWS_EXE}));
  const std::optional<int> status = run.session.app().wait(patienceSeconds);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(exitCode(*status), 1) << describeStatus(*status);
  EXPECT_EQ(run.session.app().out(), "");
  const std::string err = run.session.app().err();
  EXPECT_TRUE(logsWhyTheWindowFailed(linesOf(err))) << err;
}
