#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Emulator.h"
#include "EndTime.h"
#include "XSession.h"

// The real program in a real window, for the test binaries that run it (the
// integration, Wine and arm64 tests). Each defines SWARM_BINARY, the program
// it runs, and SWARM_CAPTURE_DIR, where its captures go.

// The screen is 1280 x 1024 and the window opens at its top-left corner, so
// a pointer parked here before the start never enters the window.
constexpr int offWindowX = 1200;
constexpr int offWindowY = 1000;

// How many frames a check that waits for a change allows before it fails.
// Input polled at the end of one frame is drawn by the next, so a few would
// do; the margin covers a frame under way when the input arrived.
constexpr long changeFrames = 10;

// Where a capture of the current test goes: <build>/captures/<suite>.<test>-<label>.png.
inline std::string capturePath(const std::string& label) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return std::string(SWARM_CAPTURE_DIR) + "/" + name + "-" + label + ".png";
}

inline void save(const Image& image, const std::string& label) {
  const std::string path = capturePath(label);
  if (!image.savePng(path)) ADD_FAILURE() << "could not write " << path;
}

// `app` ends within `seconds` with exit status 0, having written nothing to
// standard output or standard error.
inline testing::AssertionResult exitsCleanly(ChildProcess& app, double seconds) {
  const std::optional<int> status = app.wait(seconds);
  if (!status) return testing::AssertionFailure() << "still running after " << seconds << " s";
  const std::string out = app.out(), err = app.err();
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0 && out.empty() && err.empty()) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << describeStatus(*status) << "\nstdout: [" << out << "]\nstderr: [" << err << "]";
}

// Every stop ends the run within this much of the program's own time,
// whatever the window's state.
constexpr double stopSeconds = 0.5;

// `app`, asked to stop since `end` started, ends within `limit` seconds of
// its own time (EndTime: the machine's queue for the processors left out,
// the limit times the build's factor) with exit status 0, having written
// nothing. It is waited for as long as any state.
inline testing::AssertionResult endsCleanlyWithin(ChildProcess& app, EndTime& end,
                                                  double limit = stopSeconds) {
  const std::optional<double> own = end.ownSeconds(patienceSeconds);
  if (!own) return testing::AssertionFailure() << "still running after " << patienceSeconds << " s";
  const double allowed = limit * EndTime::ownTimeFactor();
  if (*own > allowed) {
    return testing::AssertionFailure() << "ended after " << *own << " s of its own time, over the "
                                       << allowed << " s allowed: " << end.describe();
  }
  return exitsCleanly(app, 0);
}

// The command that starts the program: SWARM_BINARY, under its emulator
// where it is of another processor.
inline std::vector<std::string> swarmCommand() { return underEmulator({SWARM_BINARY}); }

// swarm on a private Xvfb.
struct SwarmRun {
  XSession session;

  // Parks the pointer at (pointerX, pointerY) and starts the program.
  testing::AssertionResult launch(int pointerX = offWindowX, int pointerY = offWindowY) {
    if (!session.start()) return testing::AssertionFailure() << "Xvfb did not start";
    if (!session.movePointer(pointerX, pointerY)) {
      return testing::AssertionFailure() << "could not park the pointer";
    }
    if (!session.launch(swarmCommand())) return testing::AssertionFailure() << "could not start";
    return testing::AssertionSuccess();
  }

  // Launches, then waits until the window is shown with a first non-black
  // frame.
  testing::AssertionResult start(int pointerX = offWindowX, int pointerY = offWindowY) {
    testing::AssertionResult launched = launch(pointerX, pointerY);
    if (!launched) return launched;
    if (!session.waitForWindow()) return notRunning("no visible window");
    if (session.waitForPicture().empty()) return notRunning("no picture");
    return testing::AssertionSuccess();
  }

  // `n` more frames are drawn.
  testing::AssertionResult draws(long n) {
    if (session.waitForFrames(n)) return testing::AssertionSuccess();
    return notRunning("no new frame") << "after " << session.frames().count << " frames";
  }

  // A frame of width x height is drawn within a few frames.
  testing::AssertionResult drawsAtSize(int width, int height) {
    if (session.waitForFrameOfSize(width, height, changeFrames)) return testing::AssertionSuccess();
    const XClient::Frames f = session.frames();
    return notRunning("no frame drawn at that size")
           << width << " x " << height << "; the last of " << f.count << " frames was " << f.width
           << " x " << f.height;
  }

  testing::AssertionResult pointerTo(int x, int y) {
    if (session.movePointer(x, y)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pointer did not reach (" << x << ", " << y << ")";
  }

  // (x, y) in the drawing area, which sits at the screen's origin.
  testing::AssertionResult pointAt(int x, int y) { return pointerTo(x, y); }

  // Resizes the window unless it is to keep its 1024 x 768, then moves the
  // pointer to (x, y).
  testing::AssertionResult sizeThenPointTo(int width, int height, int x, int y) {
    if ((width != 1024 || height != 768) && !session.resize(width, height)) {
      return testing::AssertionFailure()
             << "the window did not become " << width << " x " << height;
    }
    return pointerTo(x, y);
  }

  // The program ends within `seconds` with exit status 0, having written
  // nothing to standard output or standard error.
  testing::AssertionResult endsCleanly(double seconds = patienceSeconds) {
    return exitsCleanly(session.app(), seconds);
  }

  // Escape, then a clean end.
  testing::AssertionResult escape() {
    if (!session.xdotool({"key", "Escape"})) return testing::AssertionFailure() << "xdotool key";
    return endsCleanly();
  }

 private:
  testing::AssertionResult notRunning(const char* what) {
    testing::AssertionResult failure = testing::AssertionFailure() << what;
    const std::optional<int> status = session.app().wait(0);
    if (status) failure << "; the program ended: " << describeStatus(*status);
    return failure << "\nstderr: [" << session.app().err() << "]";
  }
};

// Channel values after n = 0, 1, 2, ... layers of one colour at alpha
// 10/255 over black, as 8-bit blending produces them: each layer gives
// round(c * 10 / 255) + round(v * 245 / 255). The ladder is built from the
// one-layer colour; green climbs to its plateau, and the ladder stops there.
inline std::vector<Rgb> layerLadder(const Rgb& oneLayer) {
  const auto step = [](int source, int v) { return source + (v * 245 + 127) / 255; };
  std::vector<Rgb> ladder{{0, 0, 0}};
  for (;;) {
    const Rgb& v = ladder.back();
    const Rgb next{step(oneLayer.r, v.r), step(oneLayer.g, v.g), step(oneLayer.b, v.b)};
    if (next.g == v.g) return ladder;
    ladder.push_back(next);
  }
}

// The red and blue that pixels with exactly one layer show (green 10), with
// how many pixels share them and how many one-layer pixels there are.
struct OneLayer {
  Rgb colour;
  int count = 0;
  int total = 0;
};
inline OneLayer oneLayerColour(const Image& image) {
  std::map<std::pair<int, int>, int> votes;
  OneLayer result;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.at(x, y);
      if (c.g != 10) continue;
      ++result.total;
      const int n = ++votes[{c.r, c.b}];
      if (n > result.count) result = {{c.r, 10, c.b}, n, result.total};
    }
  }
  return result;
}

// The picture is lit, its pixels lie on the ladder of `oneLayer` (within
// `tolerance` per channel between two rungs, which multisampled edges mix),
// and one-layer pixels, where there are enough of them, show `oneLayer`
// itself: the whole picture is drawn in the one colour `oneLayer` stands for.
// An edge pixel whose samples hold very different layer counts averages to a
// point off the curved ladder, so one lit pixel in a thousand may miss it.
inline testing::AssertionResult drawnInOneColour(const Image& image, const Rgb& oneLayer,
                                                 int tolerance = 3) {
  int lit = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) lit += !image.at(x, y).black();
  }
  if (lit * 100 < image.width * image.height) {
    return testing::AssertionFailure() << "only " << lit << " pixels lit";
  }
  const OneLayer seen = oneLayerColour(image);
  if (seen.total >= 50 && (seen.colour != oneLayer || seen.count * 10 < seen.total * 9)) {
    return testing::AssertionFailure()
           << "one-layer pixels show " << toString(seen.colour) << " (" << seen.count << " of "
           << seen.total << "), expected " << toString(oneLayer);
  }
  const std::vector<Rgb> ladder = layerLadder(oneLayer);
  int off = 0;
  std::string examples;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.at(x, y);
      std::size_t n = 0;
      while (n + 1 < ladder.size() && ladder[n + 1].g < c.g) ++n;
      bool fits = n + 1 < ladder.size() || c.g == ladder[n].g;
      if (fits && n + 1 < ladder.size()) {
        // Between rungs n and n + 1: red and blue in proportion to green.
        const Rgb& lo = ladder[n];
        const Rgb& hi = ladder[n + 1];
        const double t = static_cast<double>(c.g - lo.g) / (hi.g - lo.g);
        fits = std::abs(c.r - (lo.r + t * (hi.r - lo.r))) <= tolerance &&
               std::abs(c.b - (lo.b + t * (hi.b - lo.b))) <= tolerance;
      } else if (fits) {
        fits = std::abs(c.r - ladder[n].r) <= tolerance && std::abs(c.b - ladder[n].b) <= tolerance;
      }
      if (!fits && ++off <= 5) {
        examples += " " + toString(c) + " at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  if (off * 1000 <= lit) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << off << " pixels off the ladder of " << toString(oneLayer) << ":" << examples;
}

// Captures now and after each new frame until `accept` holds, for at most
// `frames` frames drawn; returns the last capture and whether it was
// accepted.
template <typename Accept>
std::pair<Image, bool> captureUntil(XSession& session, long frames, Accept accept) {
  Image image;
  for (long i = 0;; ++i) {
    image = session.capture();
    if (!image.empty() && accept(image)) return {image, true};
    if (i == frames || !session.waitForFrames(1)) return {image, false};
  }
}

// Input polled after the frame under way is drawn by the next frame: two
// frames after the input has reached the server, the picture follows it.
inline testing::AssertionResult settles(XSession& session) {
  if (session.waitForFrames(2)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no new frame";
}

// Green depends only on how many squares cover a pixel, never on their
// colour: equal green channels mean the squares lie where they lay.
inline bool sameSquares(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (std::size_t i = 1; i < a.rgb.size(); i += 3) {
    if (a.rgb[i] != b.rgb[i]) return false;
  }
  return true;
}

// Once the pointer has settled, captures until the picture is drawn in the
// colour of `oneLayer`, for at most `frames` frames; `shown` gets the last
// capture. Settling lets the frames pass that were drawn before the
// program polled the pointer's last move: one of them may happen to have
// the colour expected.
inline testing::AssertionResult showsColour(XSession& session, const Rgb& oneLayer, Image& shown,
                                            long frames = changeFrames) {
  if (!settles(session)) return testing::AssertionFailure() << "no new frame";
  testing::AssertionResult result = testing::AssertionFailure() << "no capture";
  const auto inColour = [&](const Image& image) {
    result = drawnInOneColour(image, oneLayer);
    return static_cast<bool>(result);
  };
  shown = captureUntil(session, frames, inColour).first;
  return result;
}

// Once the last input has settled, the squares move: within a few frames a
// capture differs from the one taken then in where they lie.
inline testing::AssertionResult swarmMoves(XSession& session, long frames = changeFrames) {
  if (!settles(session)) return testing::AssertionFailure() << "no new frame";
  const Image before = session.capture();
  const auto moved = [&](const Image& image) { return !sameSquares(before, image); };
  if (captureUntil(session, frames, moved).second) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the squares stayed where they were for " << frames << " frames";
}

// Once the last input has settled, the squares stay: the next `frames`
// frames show them where they lie then.
inline testing::AssertionResult swarmStays(XSession& session, long frames = 5) {
  if (!settles(session)) return testing::AssertionFailure() << "no new frame";
  const long first = session.frames().count;
  const Image before = session.capture();
  const auto moved = [&](const Image& image) { return !sameSquares(before, image); };
  const auto [after, changed] = captureUntil(session, frames, moved);
  if (after.empty()) return testing::AssertionFailure() << "no capture";
  if (changed) return testing::AssertionFailure() << "the squares moved";
  if (session.frames().count < first + frames) {
    return testing::AssertionFailure() << "no new frame to compare with";
  }
  return testing::AssertionSuccess();
}
