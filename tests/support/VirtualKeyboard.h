#pragma once

#include <cstdint>
#include <string>

#include "WaylandWire.h"

// A keyboard plugged into a wlroots compositor (sway) through the
// virtual-keyboard protocol, zwp_virtual_keyboard_manager_v1, with a keymap
// of one key, Escape: while the object lives the seat has one more
// keyboard, and it is unplugged when the object goes. Keys go to the
// window that has the keyboard focus.
class VirtualKeyboard {
 public:
  VirtualKeyboard(const std::string& runtimeDir, const std::string& socket);
  ~VirtualKeyboard();
  VirtualKeyboard(const VirtualKeyboard&) = delete;
  VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

  bool connected() const { return wire_.connected() && keyboard_ != 0; }
  // Presses and releases Escape, and waits until the compositor has handled it.
  bool pressEscape();

 private:
  WaylandWire wire_;
  std::uint32_t keyboard_ = 0;
};
