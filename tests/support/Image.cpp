/*
 * Converts pictures between raw PPM bytes, 8-bit RGB in memory and PNG files, with parsing
 * signalling failure by an empty picture and saving by false.
 */
#include "Image.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "ChildProcess.h"

std::string toString(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool Image::anyNonBlack() const {
  for (std::uint8_t v : rgb) {
    if (v != 0) return true;
  }
  return false;
}

Image Image::fromPpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int w = 0, h = 0, maximum = 0;
  in >> magic >> w >> h >> maximum;
  // Stays 0 x 0 until every check has passed, so an early return never hands back a half-filled
  // picture.
  Image image;
  // One whitespace byte ends the header.
  if (magic != "P6" || maximum != 255 || w <= 0 || h <= 0 || !in.get()) return image;
  // The first pixel byte: for "P6\n2 1\n255\n" the offset is 11 and the size 2 * 1 * 3 = 6, so 17
  // bytes are needed; further ones are ignored.
  const std::size_t offset = static_cast<std::size_t>(in.tellg());
  const std::size_t size = static_cast<std::size_t>(w) * h * 3;
  if (bytes.size() < offset + size) return image;
  image.width = w;
  image.height = h;
  image.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                   bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
  return image;
}

bool Image::savePng(const std::string& path) const {
  if (empty()) return false;
  std::error_code ec;
  // The error goes unread, since fopen below fails if the directory is missing.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Written under names of this process's own and renamed into place, so
  // that runs sharing a build directory never mix their files.
  const std::string ppm = path + "." + std::to_string(getpid()) + ".ppm";
  const std::string png = path + "." + std::to_string(getpid()) + ".png";
  std::FILE* f = std::fopen(ppm.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  // Closing flushes buffered bytes, so a write error may show only here, and convert needs the
  // whole file.
  const bool closed = std::fclose(f) == 0;
  const bool converted =
      written && closed && runCommand({"convert", "ppm:" + ppm, "png:" + png}) == 0;
  std::remove(ppm.c_str());
  if (converted && std::rename(png.c_str(), path.c_str()) == 0) return true;
  std::remove(png.c_str());
  return false;
}
