#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "ChildProcess.h"
#include "Image.h"

// Reading a compositor's whole output: where the program's drawing area
// lies in it, that area cut out, and the cursor blacked out.

// A rectangle of an output, in pixels.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Area& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

inline std::string describe(const Area& a) {
  return std::to_string(a.width) + " x " + std::to_string(a.height) + " at (" +
         std::to_string(a.x) + ", " + std::to_string(a.y) + ")";
}

inline Image crop(const Image& image, const Area& a) {
  Image out;
  if (a.x < 0 || a.y < 0 || a.x + a.width > image.width || a.y + a.height > image.height) {
    return out;
  }
  out.width = a.width;
  out.height = a.height;
  for (int y = a.y; y < a.y + a.height; ++y) {
    const auto row = image.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * image.width + a.x) * 3;
    out.rgb.insert(out.rgb.end(), row, row + static_cast<std::ptrdiff_t>(a.width) * 3);
  }
  return out;
}

// The bounding box of the pixels for which `counts` holds, or an empty area.
template <typename Counts>
Area boundingBox(const Image& image, Counts counts) {
  int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!counts(image.at(x, y))) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Pixels with red or blue.
inline int tintedPixels(const Image& image) {
  int n = 0;
  for (std::size_t i = 0; i < image.rgb.size(); i += 3)
    n += image.rgb[i] != 0 || image.rgb[i + 2] != 0;
  return n;
}

// The box round a cursor's tip that is blacked out, in screen units: from
// 4 above and left of the tip to 32 below and right of it. A cursor is up
// to 24 units; weston 14's own, drawn once the window is gone, reaches 29
// rows below its tip.
constexpr int cursorBefore = 4, cursorAfter = 32;
constexpr int cursorBox = (cursorBefore + cursorAfter) * (cursorBefore + cursorAfter);

// Blacks out a cursor with its tip at (x, y) in `image`.
inline void blackOutCursor(Image& image, int x, int y, int scale) {
  const int x0 = std::max(0, x - cursorBefore * scale), y0 = std::max(0, y - cursorBefore * scale);
  const int x1 = std::min(image.width, x + cursorAfter * scale);
  const int y1 = std::min(image.height, y + cursorAfter * scale);
  for (int cy = y0; cy < y1; ++cy) {
    for (int cx = x0; cx < x1; ++cx) {
      std::fill_n(&image.rgb[(static_cast<std::size_t>(cy) * image.width + cx) * 3], 3, 0);
    }
  }
}

// Why no 1024 x 768 drawing area was found: what the squares covered last
// (`seen`), and how the program ended where it has.
inline testing::AssertionResult noDrawingArea(const Area& seen, ChildProcess& app) {
  testing::AssertionResult failure = testing::AssertionFailure();
  if (seen.width > 0) {
    failure << "the squares cover " << describe(seen) << ", not a 1024 x 768 drawing area";
  } else {
    failure << "no squares shown";
  }
  if (const std::optional<int> status = app.wait(0)) {
    failure << "; the program ended: " << describeStatus(*status);
  }
  return failure << "\nstderr: [" << app.err() << "]";
}
