// The real program as a native Wayland client of weston, nested in a
// private Xvfb, at scale 1 and scale 2: its start, its stops, its picture,
// its input, and the compositor going away under it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <tuple>

#include "MinimiseOnSignal.h"
#include "OutputPicture.h"
#include "ProcessTime.h"
#include "SwarmRun.h"
#include "Troubleshooting.h"
#include "WaylandSession.h"

namespace {

// Where the squares of a swarm still waiting for the pointer show: the
// bounding box of pure green pixels, which neither weston's desktop, nor
// the window's decorations, nor the cursor have. Squares that setup placed
// all over the drawing area reach each of its edges, so the box is the
// drawing area.
Area untintedSquares(const Image& image) {
  return boundingBox(image, [](const Rgb& c) { return c.r == 0 && c.b == 0 && c.g != 0; });
}

// Every wait here is for a state weston's output shows, polled through
// captures, and gives up after the tests' one patience (patienceSeconds),
// reached only when something is wrong: the program's start on llvmpipe
// through EGL takes seconds, more in the sanitizer build or on a busy
// machine. Only the stops while hidden are timed, in the program's own time.

testing::AssertionResult done(bool ok, const char* what) {
  return ok ? testing::AssertionSuccess() : testing::AssertionFailure() << what;
}

// swarm on weston at one scale; positions are pixels of its drawing area.
struct WaylandRun {
  explicit WaylandRun(int s) : scale(s) {}

  const int scale;
  int lockAfterSeconds = 0;      // weston locks the screen after this long idle (0: never)
  ChildProcess::EnvChanges env;  // for the program
  WaylandSession session;
  Area area;                                   // the drawing area in weston's output
  std::optional<std::pair<int, int>> pointer;  // where it was moved last, in the drawing area

  // Starts weston and the program, and waits until the drawing area shows
  // as 1024 x 768 pixels of squares that never moved.
  testing::AssertionResult start() {
    testing::AssertionResult started = session.start(scale, lockAfterSeconds);
    if (!started) {
      save(session.capture(), "desktop");
      return started;
    }
    if (!session.launch(SWARM_BINARY, env)) return testing::AssertionFailure() << "could not start";
    Area seen;
    const double deadline = now() + patienceSeconds;
    while (now() < deadline && session.app().alive()) {
      seen = untintedSquares(session.capture());
      if (seen.width == 1024 && seen.height == 768) {
        area = seen;
        return testing::AssertionSuccess();
      }
      sleepFor(0.03);
    }
    save(session.capture(), "start");
    return noDrawingArea(seen, session.app());
  }

  // The drawing area as weston shows it now, with the cursor blacked out:
  // the program's cursor (up to 24 screen units, from its tip at the
  // pointer down and to the right) is drawn over the squares.
  Image drawing() {
    Image image = crop(session.capture(), area);
    if (pointer) blackOutCursor(image, pointer->first, pointer->second, scale);
    return image;
  }

  // Moves the pointer to (x, y) of the drawing area in two steps, through a
  // neighbouring pixel: coming from outside the window, the first step is
  // only an enter, whose position GLFW 3.4 does not report; the second is
  // the motion that brings the position.
  testing::AssertionResult pointerTo(int x, int y) {
    const int via = x > 0 ? x - 1 : x + 1;
    if (!session.movePointer(area.x + via, area.y + y) ||
        !session.movePointer(area.x + x, area.y + y)) {
      return testing::AssertionFailure() << "pointer did not reach (" << x << ", " << y << ")";
    }
    pointer = {x, y};
    return testing::AssertionSuccess();
  }

  // Drags the window with weston's Super + left button binding so that
  // its drawing area starts at row `top` of the output. A move the
  // compositor makes: the program sees no motion of its own.
  testing::AssertionResult moveWindowTo(int top) {
    const int steps = 8, dy = top - area.y;
    if (!session.movePointer(area.x + 512, area.y + 384)) {
      return testing::AssertionFailure() << "pointer did not reach the drawing area";
    }
    bool ok = session.xdotool({"keydown", "super"}) && session.xdotool({"mousedown", "1"});
    for (int i = 1; ok && i <= steps; ++i) {
      ok = session.movePointer(area.x + 512, area.y + 384 + dy * i / steps);
    }
    ok = session.xdotool({"mouseup", "1"}) && ok;
    ok = session.xdotool({"keyup", "super"}) && ok;
    if (!ok) return testing::AssertionFailure() << "xdotool drag";
    area.y = top;
    pointer.reset();
    return testing::AssertionSuccess();
  }

  // libdecor's cairo decorations: a dark title bar of 24 screen units
  // above the drawing area, its buttons light glyphs at its right end.
  // weston 14 places this window with its drawing area near the output's
  // top (row 10 at scale 1, row 0 at scale 2) and its title bar above the
  // output, so the window is first moved down to leave room; then the close
  // button is found in the captures (the light pixels of the title bar's
  // last 32 units, once the move shows) and clicked at their centre.
  testing::AssertionResult pressCloseButton() {
    const int bar = 24 * scale;
    testing::AssertionResult moved = moveWindowTo(bar + 16 * scale);
    if (!moved) return moved;
    const Area strip{area.x + 1024 - 32 * scale, area.y - bar, 32 * scale, bar};
    std::optional<std::pair<int, int>> button;
    const double deadline = now() + patienceSeconds;
    while (!button && now() < deadline) {
      const Image image = crop(session.capture(), strip);
      long sx = 0, sy = 0, n = 0;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          const Rgb c = image.at(x, y);
          if (c.r < 160 || c.g < 160 || c.b < 160) continue;
          sx += x, sy += y, ++n;
        }
      }
      if (n > 0)
        button = {strip.x + sx / n, strip.y + sy / n};
      else
        sleepFor(0.03);
    }
    if (!button) return testing::AssertionFailure() << "no close button in " << describe(strip);
    if (!session.movePointer(button->first - 1, button->second) ||
        !session.movePointer(button->first, button->second)) {
      return testing::AssertionFailure() << "pointer did not reach the close button";
    }
    // The moved window with its title bar, as a person sees it (weston may
    // draw its cursor on the button only in a later frame).
    save(session.capture(), "close-button");
    return done(session.click(), "xdotool click");
  }

  // A click in the drawing area gives the program the keyboard focus.
  testing::AssertionResult focus() {
    testing::AssertionResult moved = pointerTo(512, 384);
    if (!moved) return moved;
    if (session.click()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "xdotool click";
  }

  // Captures the drawing area until `accept` holds, for at most the
  // patience; the last capture and whether it was accepted.
  template <typename Accept>
  std::pair<Image, bool> captureUntil(Accept accept) {
    const double deadline = now() + patienceSeconds;
    Image image;
    do {
      image = drawing();
      if (!image.empty() && accept(image)) return {image, true};
      sleepFor(0.03);
    } while (now() < deadline);
    return {image, false};
  }

  // Captures until the drawing area shows the colour of `oneLayer`. The
  // pointer comes from a place outside the window, so the program sees no
  // earlier position whose frames could happen to match.
  testing::AssertionResult showsColour(const Rgb& oneLayer, Image& shown) {
    testing::AssertionResult result = testing::AssertionFailure() << "no capture";
    shown = captureUntil([&](const Image& image) {
              result = drawnInOneColour(image, oneLayer);
              return static_cast<bool>(result);
            }).first;
    return result;
  }

  testing::AssertionResult swarmMoves() {
    const Image before = drawing();
    const auto moved = [&](const Image& image) { return !sameSquares(before, image); };
    if (captureUntil(moved).second) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the squares stayed where they were for " << patienceSeconds << " s";
  }

  // Nothing printed so far.
  testing::AssertionResult silent() {
    const std::string out = session.app().out(), err = session.app().err();
    if (out.empty() && err.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "stdout: [" << out << "]\nstderr: [" << err << "]";
  }

  // The program ends with status 0 and no output.
  testing::AssertionResult endsCleanly() { return exitsCleanly(session.app(), patienceSeconds); }
};

std::string scaleName(const testing::TestParamInfo<int>& info) {
  return "Scale" + std::to_string(info.param);
}

class Wayland : public testing::TestWithParam<int> {};

// A start prints nothing, and the squares fill a drawing area of 1024 x 768
// pixels, also on an output of scale 2, where the window measures 512 x
// 384 screen units: each quarter of the area is mostly covered (about 80 %
// for 500 squares of side 50), not only the bottom-left one.
TEST_P(Wayland, StartsSilentlyWithSquaresFillingA1024x768DrawingArea) {
  WaylandRun run(GetParam());
  ASSERT_TRUE(run.start());
  const Image image = run.drawing();
  save(image, "start");
  EXPECT_TRUE(run.silent());
  for (int qy = 0; qy < 2; ++qy) {
    for (int qx = 0; qx < 2; ++qx) {
      int lit = 0;
      for (int y = qy * 384; y < (qy + 1) * 384; ++y) {
        for (int x = qx * 512; x < (qx + 1) * 512; ++x) lit += !image.at(x, y).black();
      }
      EXPECT_GE(lit * 2, 512 * 384)
          << "quarter " << qx << ", " << qy << ": " << lit << " pixels lit";
    }
  }
  // The window lies within the output, its drawing area whole.
  EXPECT_LE(run.area.x + run.area.width, WaylandSession::outputWidth);
  EXPECT_LE(run.area.y + run.area.height, WaylandSession::outputHeight);
  EXPECT_TRUE(run.session.app().signal(SIGTERM));
  EXPECT_TRUE(run.endsCleanly());
}

// The pointer rests on weston's output but never over the window: no
// position is reported, so the squares stay where setup put them, in the
// green of a pointer at (0, 0).
TEST_P(Wayland, NeverMovedSwarmStaysFrozen) {
  WaylandRun run(GetParam());
  ASSERT_TRUE(run.start());
  // At scale 2 weston resamples the window's outermost pixels in some
  // frames (by up to 5 levels); inside them the picture stays exact.
  const auto inside = [&] {
    const Image image = run.drawing();
    return crop(image, {1, 1, image.width - 2, image.height - 2});
  };
  const Image neverMoved = inside();
  sleepFor(0.5);
  EXPECT_TRUE(inside() == neverMoved) << "the squares moved on their own";
  save(neverMoved, "never-moved");
  EXPECT_TRUE(drawnInOneColour(neverMoved, {0, 10, 0}));
  EXPECT_EQ(tintedPixels(neverMoved), 0) << "pixels with red or blue";
  EXPECT_TRUE(run.session.app().signal(SIGTERM));
  EXPECT_TRUE(run.endsCleanly());
}

// Pointer positions reach the program in pixels of the drawing area, at
// scale 2 as screen units times 2: the swarm streams toward the pointer in
// the colour of its place (red 99, blue 174 of 255 at (700, 300)).
TEST_P(Wayland, SwarmChasesThePointerInTheColourOfItsPlace) {
  WaylandRun run(GetParam());
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(700, 300));
  Image image;
  EXPECT_TRUE(run.showsColour({4, 10, 7}, image));
  save(image, "pointer");
  save(run.session.capture(), "desktop");  // weston's whole output, as a person sees it
  EXPECT_TRUE(run.swarmMoves());
  EXPECT_TRUE(run.silent());
  EXPECT_TRUE(run.session.app().signal(SIGTERM));
  EXPECT_TRUE(run.endsCleanly());
}

INSTANTIATE_TEST_SUITE_P(All, Wayland, testing::Values(1, 2), scaleName);

struct WaylandStop {
  const char* name;
  // Sends the trigger; a skip reason instead where it cannot be sent.
  std::function<testing::AssertionResult(WaylandRun&)> trigger;
};

std::ostream& operator<<(std::ostream& os, const WaylandStop& c) { return os << c.name; }

class WaylandStopTrigger : public testing::TestWithParam<std::tuple<WaylandStop, int>> {};

// Each trigger, sent while the swarm moves, ends the run with status 0 and
// without a word.
TEST_P(WaylandStopTrigger, EndsTheRunWithStatusZeroAndNoOutput) {
  const auto& [stop, scale] = GetParam();
  WaylandRun run(scale);
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(600, 400));
  ASSERT_TRUE(run.swarmMoves());
  ASSERT_TRUE(stop.trigger(run));
  EXPECT_TRUE(run.endsCleanly());
}

INSTANTIATE_TEST_SUITE_P(
    All, WaylandStopTrigger,
    testing::Combine(
        testing::Values(
            WaylandStop{"Escape",
                        [](WaylandRun& run) {
                          testing::AssertionResult focused = run.focus();
                          if (!focused) return focused;
                          return done(run.session.xdotool({"key", "Escape"}), "xdotool key");
                        }},
            WaylandStop{
                "SIGTERM",
                [](WaylandRun& run) { return done(run.session.app().signal(SIGTERM), "kill"); }},
            WaylandStop{"CloseButton", [](WaylandRun& run) { return run.pressCloseButton(); }}),
        testing::Values(1, 2)),
    [](const testing::TestParamInfo<std::tuple<WaylandStop, int>>& info) {
      return std::string(std::get<0>(info.param).name) + "_Scale" +
             std::to_string(std::get<1>(info.param));
    });

// The compositor killed mid-run: the program notices that the display is
// gone and ends with one error line and status 1, instead of spinning.
TEST(WaylandCompositor, GoneMidRunEndsTheRunWithOneErrorLine) {
  WaylandRun run(1);
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(600, 400));
  ASSERT_TRUE(run.swarmMoves());
  run.session.compositor().kill();
  const std::optional<int> status = run.session.app().wait(patienceSeconds);
  ASSERT_TRUE(status) << "still running " << patienceSeconds << " s after weston was killed";
  EXPECT_TRUE(WIFEXITED(*status)) << describeStatus(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_EQ(run.session.app().out(), "");
  EXPECT_EQ(run.session.app().err(),
            "[ error ] ofAppGLFWWindow: lost the connection to the display\n");
}

// OpenGL older than 2.1 (Mesa told to offer 1.4): EGL's own line, the failed
// window's, then what to do, each on the troubleshooting page, and status 1.
TEST(WaylandStartFailure, OpenGLTooOldSaysWhatIsNeededAndEndsWithStatusOne) {
  WaylandSession session;
  ASSERT_TRUE(session.start(1));
  ASSERT_TRUE(session.launch(SWARM_BINARY, {{"MESA_GL_VERSION_OVERRIDE", "1.4"}}));
  const std::optional<int> status = session.app().wait(patienceSeconds);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(exitCode(*status), 1) << describeStatus(*status);
  const std::string err = session.app().err();
  EXPECT_EQ(session.app().out(), "");
  EXPECT_TRUE(std::regex_search(
      err,
      std::regex(R"(^(\[ error \] ofAppGLFWWindow: \d+: EGL: .*\n)+)"
                 R"(\[ error \] ofAppGLFWWindow: couldn't create GLFW window\n)"
                 R"(\[ error \] ofAppGLFWWindow: swarm needs OpenGL 2\.1 or later: update the )"
                 R"(graphics driver, or run it on a display that has OpenGL\n$)")))
      << err;
  EXPECT_TRUE(listedInTroubleshooting(err));
}

// Pixels of an image that are not weston's desktop.
int notDesktop(const Image& image) {
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) n += image.at(x, y) != WestonServer::background;
  }
  return n;
}

bool allBlack(const Image& image) {
  return !image.empty() &&
         std::all_of(image.rgb.begin(), image.rgb.end(), [](unsigned char c) { return c == 0; });
}

// The program minimises itself on SIGUSR1, through the preloaded library.
void preloadIconify(WaylandRun& run) { minimiseOnSignal(run.env); }

// What a minimise button does: glfwIconifyWindow, from the preloaded library.
testing::AssertionResult minimise(WaylandRun& run) {
  return done(run.session.app().signal(SIGUSR1), "kill -USR1");
}

// weston shows its desktop where the drawing area was (the blacked-out
// cursor aside).
bool minimised(const Image& drawing, const Image&) {
  return !drawing.empty() && notDesktop(drawing) <= cursorBox;
}

// Captures weston's whole output until `accept` holds, for at most the
// patience; the last capture and whether it was accepted.
template <typename Accept>
std::pair<Image, bool> outputUntil(WaylandRun& run, Accept accept) {
  const double deadline = now() + patienceSeconds;
  Image image;
  do {
    image = run.session.capture();
    if (!image.empty() && accept(image)) return {image, true};
    sleepFor(0.03);
  } while (now() < deadline);
  return {image, false};
}

// Whether `hidden` comes to hold of the drawing area's capture (the cursor
// blacked out) and of weston's whole output within the patience, which also
// covers weston's own idle timer on a busy machine; the last output is saved
// as "hidden".
template <typename Hidden>
testing::AssertionResult becomesHidden(WaylandRun& run, Hidden hidden) {
  const double deadline = now() + patienceSeconds;
  bool seen = false;
  while (!seen && now() < deadline) {
    seen = hidden(run.drawing(), run.session.capture());
    if (!seen) sleepFor(0.05);
  }
  save(run.session.capture(), "hidden");
  if (seen) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "weston still shows the window after " << patienceSeconds << " s";
}

// How a window becomes one that nobody sees.
struct WaylandHiding {
  const char* name;
  int lockAfterSeconds;  // weston's idle lock, 0 for none
  // Hides the window; a failure where it cannot.
  std::function<testing::AssertionResult(WaylandRun&)> hide;
  // Whether the drawing area's capture and weston's whole output show the
  // window hidden.
  std::function<bool(const Image& drawing, const Image& output)> hidden;
};

std::ostream& operator<<(std::ostream& os, const WaylandHiding& c) { return os << c.name; }

class WaylandHidden : public testing::TestWithParam<WaylandHiding> {};

// A share of one core that a loop drawing frames nobody sees exceeds many
// times over (it draws at about one core), and a resting one, waking ten
// times a second, never reaches, even on a busy machine.
constexpr double restingShare = 0.10;

// Hidden while the swarm moves, the program draws nothing, spends nearly
// nothing, and still ends at once on SIGTERM with status 0 and no output
// (with a swap that waits for the compositor it would never end).
TEST_P(WaylandHidden, RestsAndEndsWithinHalfASecondOnSigterm) {
  const WaylandHiding& c = GetParam();
  WaylandRun run(1);
  run.lockAfterSeconds = c.lockAfterSeconds;
  preloadIconify(run);
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(600, 400));
  ASSERT_TRUE(run.swarmMoves());
  ASSERT_TRUE(c.hide(run));
  ASSERT_TRUE(becomesHidden(run, c.hidden));
  // The frame asked for before the window went is not answered; none follows.
  sleepFor(0.5);
  const double share = processorShare({run.session.app().pid()}, 2) / 100;
  EXPECT_LT(share, restingShare) << "the program went on working for a window nobody sees";
  ASSERT_TRUE(run.session.app().signal(SIGTERM));
  EndTime end(run.session.app());
  EXPECT_TRUE(endsCleanlyWithin(run.session.app(), end));
  RecordProperty("end", end.describe());
}

INSTANTIATE_TEST_SUITE_P(
    All, WaylandHidden,
    testing::Values(WaylandHiding{"Minimised", 0, minimise, minimised},
                    // weston locks the screen after 3 s without input and
                    // fades its output to black.
                    WaylandHiding{"ScreenLocked", 3,
                                  [](WaylandRun&) { return testing::AssertionSuccess(); },
                                  [](const Image& drawing, const Image& output) {
                                    return allBlack(drawing) && !output.empty() &&
                                           output.at(0, output.height - 1).black();
                                  }}),
    [](const testing::TestParamInfo<WaylandHiding>& info) { return info.param.name; });

// Minimised, then brought back with weston's window switcher (Super+Tab),
// the program draws again at once: the frame asked for before the minimise
// is answered, and the swarm streams toward the pointer. weston may place
// the window elsewhere; the output's centre lies in its drawing area
// wherever it fits.
TEST(WaylandMinimised, BroughtBackDrawsAgainAtOnce) {
  WaylandRun run(1);
  preloadIconify(run);
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(600, 400));
  ASSERT_TRUE(run.swarmMoves());
  ASSERT_TRUE(minimise(run));
  ASSERT_TRUE(becomesHidden(run, minimised));
  sleepFor(0.5);
  ASSERT_TRUE(run.session.xdotool({"keydown", "super", "key", "Tab", "keyup", "super"}));
  const int x = WaylandSession::outputWidth / 2, y = WaylandSession::outputHeight / 2;
  ASSERT_TRUE(run.session.movePointer(x - 1, y) && run.session.movePointer(x, y));
  // The client's cursor replaces weston's as the pointer enters: only the
  // pixels away from it tell a new frame.
  const auto withoutCursor = [&](Image image) {
    blackOutCursor(image, x, y, 1);
    return image;
  };
  const auto [shown, back] =
      outputUntil(run, [](const Image& image) { return notDesktop(image) > 1024 * 768 / 2; });
  save(shown, "back");
  ASSERT_TRUE(back) << "weston does not show the window again";
  const Image first = withoutCursor(shown);
  EXPECT_TRUE(
      outputUntil(run, [&](const Image& image) { return !(withoutCursor(image) == first); }).second)
      << "the window shows the same frame for " << patienceSeconds << " s";
  // Shown again it ends after the frame under way, which the sanitizer build
  // on a busy machine may take longer than half a second to finish; the stops
  // while hidden are timed above.
  ASSERT_TRUE(run.session.app().signal(SIGTERM));
  EXPECT_TRUE(run.endsCleanly());
}

}  // namespace

// A desktop (GNOME, KDE) matches a Wayland window to its launcher by the
// app id, which must be the desktop entry's name: "swarm" for swarm.desktop.
// Read on the wire, as the program asks the compositor for it.
TEST(WaylandAppId, IsTheDesktopEntrysName) {
  WaylandRun run(1);
  run.env["WAYLAND_DEBUG"] = "client";
  ASSERT_TRUE(run.start());
  EXPECT_TRUE(run.session.app().signal(SIGTERM));
  ASSERT_TRUE(run.session.app().wait(patienceSeconds)) << "no end after SIGTERM";
  const std::string entry = SWARM_DESKTOP_ENTRY;
  const std::string name =
      entry.substr(entry.rfind('/') + 1, entry.rfind(".desktop") - entry.rfind('/') - 1);
  const std::string err = run.session.app().err();
  const std::string request = ".set_app_id(\"";
  const std::size_t at = err.find(request);
  ASSERT_NE(at, std::string::npos) << "no app id set";
  const std::size_t begin = at + request.size();
  EXPECT_EQ(err.substr(begin, err.find('"', begin) - begin), name);
}
