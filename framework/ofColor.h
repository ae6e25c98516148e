#pragma once

// A colour as four 8-bit channels: red, green, blue, alpha.
struct ofColor {
  unsigned char r = 255;
  unsigned char g = 255;
  unsigned char b = 255;
  unsigned char a = 255;

  // Each channel limited to 0..255.
  static ofColor fromInts(int r, int g, int b, int a);
};

inline ofColor ofColor::fromInts(int r, int g, int b, int a) {
  auto channel = [](int v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return ofColor{channel(r), channel(g), channel(b), channel(a)};
}

inline bool operator==(const ofColor& x, const ofColor& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
