#pragma once

#include <cstdint>
#include <string>

#include "WaylandWire.h"

// A pointer plugged into a wlroots compositor (sway) through its
// virtual-pointer protocol, zwlr_virtual_pointer_manager_v1: while the
// object lives the compositor's seat has one more pointer device, and it is
// unplugged when the object goes. Positions are absolute pixels of an
// output layout of `width` x `height`.
class VirtualPointer {
 public:
  VirtualPointer(const std::string& runtimeDir, const std::string& socket, int width, int height);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  bool connected() const { return wire_.connected() && pointer_ != 0; }
  // Moves the pointer to (x, y) and waits until the compositor has handled it.
  bool moveTo(int x, int y);

 private:
  WaylandWire wire_;
  int width_, height_;
  std::uint32_t pointer_ = 0;
};
