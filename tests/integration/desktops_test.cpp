// The real program on the desktops its users run, one table of cases for
// all of them: sway (wlroots), also with the program through XWayland,
// KDE's kwin and GNOME's mutter. Each case starts the desktop's own
// compositor privately, a coloured background behind the window, and checks
// the picture (opaque, frozen until the pointer comes, following it), the
// pointer plugged in late, the window out of sight resting, and every stop.
#include <signal.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <tuple>

#include "MinimiseOnSignal.h"
#include "NestedDesktop.h"
#include "OutputPicture.h"
#include "ProcessTime.h"
#include "SwarmRun.h"
#include "SwaySession.h"

namespace {

// Every wait here is for a state the desktop's output shows, polled through
// captures, and gives up after the tests' one patience (patienceSeconds),
// reached only when something is wrong: the program's start on llvmpipe
// takes seconds, more in the sanitizer build or on a busy machine. Only the
// stops while hidden are timed, in the program's own time.
// A loop that draws frames nobody sees spends about a core; a resting one,
// waking ten times a second, never reaches this share, even on a busy
// machine.
constexpr double restingShare = 10;

using Hiding = DesktopSession::Hiding;

struct Desktop {
  const char* name;
  std::function<std::unique_ptr<DesktopSession>()> make;
  // A pointer can be plugged into the seat while the program runs.
  bool pluggablePointer;
  // The window opens frozen when the pointer rests outside it. Xwayland
  // sends a pointer position of its own (the screen's centre) with the
  // enter event when the window maps, so through XWayland the swarm
  // streams toward it at once.
  bool frozenWhileThePointerIsAway;
  // The program is a native Wayland client, whose stops and rest are its
  // own; through XWayland it is the X11 client that the X11 tests cover.
  bool wayland;
};

std::ostream& operator<<(std::ostream& os, const Desktop& d) { return os << d.name; }

const Desktop desktops[] = {
    {"Sway", [] { return std::make_unique<SwaySession>(SwaySession::Client::Wayland); }, true, true,
     true},
    {"SwayXWayland", [] { return std::make_unique<SwaySession>(SwaySession::Client::XWayland); },
     true, false, false},
    {"Kwin", [] { return std::make_unique<NestedDesktop>(NestedDesktop::Compositor::Kwin); }, false,
     true, true},
    {"Mutter", [] { return std::make_unique<NestedDesktop>(NestedDesktop::Compositor::Mutter); },
     false, true, true},
};

// The drawing area of a swarm as it opens: the bounding box of the pixels
// whose green exceeds their red and blue, which no desktop background,
// decoration or cursor here has. The squares that setup placed all over
// the drawing area reach each of its edges.
Area greenBox(const Image& image) {
  return boundingBox(image, [](const Rgb& c) { return c.g > c.r && c.g > c.b; });
}

// Whether the squares lie where they lay: green depends only on how many
// squares cover a pixel. Within four levels, since a compositor may resample
// the window in some frames (mutter 48 does, by up to 2 at the squares'
// edges); a square that moves changes the green of the pixels it leaves or
// covers by ten or more where it lies over few others, as most do.
bool squaresStay(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (std::size_t i = 1; i < a.rgb.size(); i += 3) {
    if (std::abs(a.rgb[i] - b.rgb[i]) > 4) return false;
  }
  return true;
}

// swarm on one desktop; positions are pixels of its drawing area.
struct DesktopRun {
  explicit DesktopRun(const Desktop& d) : desktop(d), session(d.make()) {}

  const Desktop& desktop;
  std::unique_ptr<DesktopSession> session;
  ChildProcess::EnvChanges env;  // for the program
  Area area;
  std::optional<std::pair<int, int>> pointer;  // where it was moved last, in the drawing area

  ChildProcess& app() { return session->app(); }

  // Starts the desktop (with a pointer resting off the window, or with
  // none) and the program, and waits until a 1024 x 768 drawing area shows.
  testing::AssertionResult start(bool withPointer = true) {
    testing::AssertionResult started = session->start(withPointer);
    if (!started) {
      save(session->capture(), "desktop");
      return started;
    }
    if (!session->launch(SWARM_BINARY, env))
      return testing::AssertionFailure() << "could not start";
    // Where three captures in a row agree: a compositor may place the
    // window again once its decorations are known.
    Area seen;
    int agreeing = 0;
    const double deadline = now() + patienceSeconds;
    while (now() < deadline && app().alive()) {
      const Area box = greenBox(session->capture());
      agreeing = box == seen ? agreeing + 1 : 1;
      seen = box;
      if (seen.width == 1024 && seen.height == 768 && agreeing == 3) {
        area = seen;
        return testing::AssertionSuccess();
      }
      sleepFor(0.03);
    }
    save(session->capture(), "start");
    return noDrawingArea(seen, app()) << "\ncompositor: " << session->log();
  }

  // The drawing area as the desktop shows it now, the cursor blacked out
  // where captures hold it.
  Image drawing() {
    Image image = crop(session->capture(), area);
    if (pointer && session->capturesCursor() && !image.empty()) {
      blackOutCursor(image, pointer->first, pointer->second, 1);
    }
    return image;
  }

  // Moves the pointer to (x, y) of the drawing area through a neighbouring
  // pixel: coming from outside the window the first step is only an enter,
  // whose position GLFW 3.3 drops; the second is a motion.
  testing::AssertionResult pointerTo(int x, int y) {
    const int via = x > 0 ? x - 1 : x + 1;
    if (!session->movePointer(area.x + via, area.y + y) ||
        !session->movePointer(area.x + x, area.y + y)) {
      return testing::AssertionFailure() << "pointer did not reach (" << x << ", " << y << ")";
    }
    pointer = {x, y};
    return testing::AssertionSuccess();
  }

  template <typename Accept>
  std::pair<Image, bool> captureUntil(double seconds, Accept accept) {
    const double deadline = now() + seconds;
    Image image;
    do {
      image = drawing();
      if (!image.empty() && accept(image)) return {image, true};
      sleepFor(0.03);
    } while (now() < deadline);
    return {image, false};
  }

  // Captures until the drawing area shows the colour of `oneLayer`.
  testing::AssertionResult showsColour(const Rgb& oneLayer, const std::string& label) {
    testing::AssertionResult result = testing::AssertionFailure() << "no capture";
    const Image shown = captureUntil(patienceSeconds, [&](const Image& image) {
                          result = drawnInOneColour(image, oneLayer);
                          return static_cast<bool>(result);
                        }).first;
    save(shown, label);
    if (const std::optional<int> status = app().wait(0)) {
      result << "; the program ended: " << describeStatus(*status);
    }
    return result;
  }

  // A pointer just plugged in reaches the program once it has taken the
  // new device, at a poll of its own: until then its motion goes nowhere.
  // So the pointer moves to (x, y) as a user moves a new mouse, again until
  // the program follows it there, in the colour of `oneLayer`.
  testing::AssertionResult followsNewPointerTo(int x, int y, const Rgb& oneLayer,
                                               const std::string& label) {
    testing::AssertionResult result = testing::AssertionFailure() << "no capture";
    Image shown;
    for (const double deadline = now() + patienceSeconds; now() < deadline && app().alive();) {
      const int away = x > 100 ? x - 100 : x + 100;
      if (!pointerTo(away, y) || !pointerTo(x, y))
        return testing::AssertionFailure() << "no motion";
      bool seen = false;
      std::tie(shown, seen) = captureUntil(0.5, [&](const Image& image) {
        result = drawnInOneColour(image, oneLayer);
        return static_cast<bool>(result);
      });
      if (seen) break;
    }
    save(shown, label);
    if (const std::optional<int> status = app().wait(0)) {
      result << "; the program ended: " << describeStatus(*status);
    }
    return result;
  }

  testing::AssertionResult swarmMoves(double seconds = patienceSeconds) {
    const Image before = drawing();
    const auto moved = [&](const Image& image) { return !squaresStay(before, image); };
    if (captureUntil(seconds, moved).second) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the squares stayed where they were for " << seconds << " s";
  }

  // The drawing area no longer shows on the output within `seconds`.
  testing::AssertionResult goesOutOfSight(double seconds = patienceSeconds) {
    const double deadline = now() + seconds;
    Image image;
    do {
      image = drawing();
      if (!image.empty() && greenBox(image).width == 0) return testing::AssertionSuccess();
      sleepFor(0.05);
    } while (now() < deadline);
    save(session->capture(), "hidden");
    return testing::AssertionFailure() << "the window still shows after " << seconds << " s";
  }

  testing::AssertionResult silent() {
    const std::string out = app().out(), err = app().err();
    if (out.empty() && err.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "stdout: [" << out << "]\nstderr: [" << err << "]";
  }

  testing::AssertionResult endsCleanly() { return exitsCleanly(app(), patienceSeconds); }
};

std::string desktopName(const testing::TestParamInfo<Desktop>& info) { return info.param.name; }

class OnDesktop : public testing::TestWithParam<Desktop> {};

// The window opens with its 1024 x 768 drawing area, its squares frozen
// while the pointer has never been over it, and opaque: pure green on
// black, with nothing of the orange background (or mutter's blue) showing
// through. Then it follows the pointer in the colour of its place (red 99,
// blue 174 of 255 at (700, 300)), and neither a see-through window nor
// colours misread as premultiplied show there. The desktop knows the window
// as swarm, where it tells.
TEST_P(OnDesktop, ShowsTheSwarmOpaqueFrozenThenFollowingThePointer) {
  DesktopRun run(GetParam());
  ASSERT_TRUE(run.start());
  if (GetParam().frozenWhileThePointerIsAway) {
    const Image neverMoved = run.drawing();
    sleepFor(0.5);
    EXPECT_TRUE(squaresStay(run.drawing(), neverMoved)) << "the squares moved on their own";
    save(neverMoved, "never-moved");
    EXPECT_TRUE(drawnInOneColour(neverMoved, {0, 10, 0}));
    EXPECT_EQ(tintedPixels(neverMoved), 0)
        << "pixels with red or blue: the desktop shows through the window";
  }
  ASSERT_TRUE(run.pointerTo(700, 300));
  EXPECT_TRUE(run.showsColour({4, 10, 7}, "pointer"));
  save(run.session->capture(), "desktop");
  EXPECT_TRUE(run.swarmMoves());
  if (const std::optional<std::string> id = run.session->appId()) {
    EXPECT_EQ(*id, "swarm") << "the desktop does not know the window as swarm";
  }
  EXPECT_TRUE(run.silent());
  EXPECT_TRUE(run.app().signal(SIGTERM));
  EXPECT_TRUE(run.endsCleanly());
}

INSTANTIATE_TEST_SUITE_P(All, OnDesktop, testing::ValuesIn(desktops), desktopName);

std::vector<Desktop> withPluggablePointer() {
  std::vector<Desktop> out;
  for (const Desktop& d : desktops) {
    if (d.pluggablePointer) out.push_back(d);
  }
  return out;
}

class PointerPluggedInLate : public testing::TestWithParam<Desktop> {};

// A seat without a pointer or a keyboard when the program starts; then a
// pointer is plugged in, unplugged, a keyboard plugged in and another
// pointer. The program keeps running silently, follows each new pointer, and
// Escape on the new keyboard ends it with status 0.
TEST_P(PointerPluggedInLate, KeepsRunningAndFollowsTheNewPointer) {
  DesktopRun run(GetParam());
  ASSERT_TRUE(run.start(false));
  ASSERT_TRUE(run.session->plugPointer());
  EXPECT_TRUE(run.followsNewPointerTo(700, 300, {4, 10, 7}, "first-pointer"));
  run.session->unplugPointer();
  ASSERT_TRUE(run.session->plugKeyboard());
  ASSERT_TRUE(run.app().alive()) << describeStatus(*run.app().wait(0));
  ASSERT_TRUE(run.session->plugPointer());
  // (300, 500): red 166, blue 74 of 255. The frame in that colour comes
  // after the program has taken the new keyboard, whose request precedes it.
  EXPECT_TRUE(run.followsNewPointerTo(300, 500, {7, 10, 3}, "second-pointer"));
  EXPECT_TRUE(run.silent());
  ASSERT_TRUE(run.session->pressEscape());
  EXPECT_TRUE(run.endsCleanly());
}

INSTANTIATE_TEST_SUITE_P(All, PointerPluggedInLate, testing::ValuesIn(withPluggablePointer()),
                         desktopName);

struct Stop {
  const char* name;
  std::function<bool(DesktopSession&)> trigger;
};

std::ostream& operator<<(std::ostream& os, const Stop& s) { return os << s.name; }

Stop signalStop(const char* name, int sig) {
  return {name, [sig](DesktopSession& s) { return s.app().signal(sig); }};
}

const Stop escape{"Escape", [](DesktopSession& s) { return s.pressEscape(); }};
const Stop closeRequest{"CloseRequest", [](DesktopSession& s) { return s.requestClose(); }};
const Stop signalStops[] = {signalStop("SIGTERM", SIGTERM), signalStop("SIGQUIT", SIGQUIT),
                            signalStop("SIGINT", SIGINT), signalStop("SIGHUP", SIGHUP),
                            signalStop("SIGABRT", SIGABRT)};

std::vector<std::tuple<Desktop, Stop>> visibleStops() {
  std::vector<std::tuple<Desktop, Stop>> out;
  for (const Desktop& d : desktops) {
    if (!d.wayland) continue;
    out.emplace_back(d, escape);
    out.emplace_back(d, closeRequest);
    for (const Stop& s : signalStops) out.emplace_back(d, s);
  }
  return out;
}

class StopOnDesktop : public testing::TestWithParam<std::tuple<Desktop, Stop>> {};

// Each stop, sent while the swarm moves, ends the run with status 0 and
// without a word.
TEST_P(StopOnDesktop, EndsTheRunWithStatusZeroAndNoOutput) {
  const auto& [desktop, stop] = GetParam();
  DesktopRun run(desktop);
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(600, 400));
  ASSERT_TRUE(run.swarmMoves());
  ASSERT_TRUE(stop.trigger(*run.session));
  EXPECT_TRUE(run.endsCleanly());
}

INSTANTIATE_TEST_SUITE_P(All, StopOnDesktop, testing::ValuesIn(visibleStops()),
                         [](const testing::TestParamInfo<std::tuple<Desktop, Stop>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

struct HiddenStop {
  Desktop desktop;
  Hiding hiding;
  Stop stop;
};

std::ostream& operator<<(std::ostream& os, const HiddenStop& c) {
  return os << c.desktop.name << " " << hidingName(c.hiding) << " " << c.stop.name;
}

// Every stop that reaches a hidden window on each desktop, each once, the
// desktop's ways out of sight taking turns among them.
std::vector<HiddenStop> hiddenStops() {
  std::vector<HiddenStop> out;
  for (const Desktop& d : desktops) {
    if (!d.wayland) continue;
    const std::unique_ptr<DesktopSession> session = d.make();
    const std::vector<Hiding> hidings = session->hidings();
    std::vector<Stop> stops(std::begin(signalStops), std::end(signalStops));
    if (session->closesHiddenWindows()) stops.insert(stops.begin(), closeRequest);
    for (std::size_t i = 0; i < stops.size(); ++i) {
      out.push_back({d, hidings[i % hidings.size()], stops[i]});
    }
  }
  return out;
}

class HiddenOnDesktop : public testing::TestWithParam<HiddenStop> {};

// Out of sight while the swarm moves, the program spends nearly nothing,
// and a stop ends it within half a second of its own time, with status 0
// and no output.
TEST_P(HiddenOnDesktop, RestsAndAStopEndsTheRunAtOnce) {
  const HiddenStop& c = GetParam();
  DesktopRun run(c.desktop);
  if (c.hiding == Hiding::Minimised) minimiseOnSignal(run.env);
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(600, 400));
  ASSERT_TRUE(run.swarmMoves());
  ASSERT_TRUE(run.session->hide(c.hiding));
  ASSERT_TRUE(run.goesOutOfSight());
  sleepFor(0.5);
  const double share = processorShare({run.app().pid()}, 2);
  EXPECT_LT(share, restingShare) << "% of one core for a window nobody sees";
  ASSERT_TRUE(c.stop.trigger(*run.session));
  EndTime end(run.app());
  EXPECT_TRUE(endsCleanlyWithin(run.app(), end));
  RecordProperty("end", end.describe());
}

INSTANTIATE_TEST_SUITE_P(All, HiddenOnDesktop, testing::ValuesIn(hiddenStops()),
                         [](const testing::TestParamInfo<HiddenStop>& info) {
                           return std::string(info.param.desktop.name) + "_" +
                                  hidingName(info.param.hiding) + "_" + info.param.stop.name;
                         });

}  // namespace
