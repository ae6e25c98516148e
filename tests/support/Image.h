#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool black() const { return r == 0 && g == 0 && b == 0; }
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::string toString(const Rgb& c);

// An 8-bit RGB picture, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3

  bool empty() const { return width <= 0 || height <= 0; }
  Rgb at(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  bool anyNonBlack() const;
  bool operator==(const Image& o) const {
    return width == o.width && height == o.height && rgb == o.rgb;
  }

  // The picture of a binary PPM file's bytes (P6, maximum 255); empty when
  // they are not one.
  static Image fromPpm(const std::string& bytes);

  // Writes a PNG (through a PPM and ImageMagick's convert); false on failure.
  bool savePng(const std::string& path) const;
};
