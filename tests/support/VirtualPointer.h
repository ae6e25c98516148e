#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A pointer plugged into a wlroots compositor (sway) through its
// virtual-pointer protocol, zwlr_virtual_pointer_manager_v1, spoken on the
// raw Wayland wire: while the object lives the compositor's seat has one more
// pointer device, and it is unplugged when the object goes. Positions are
// absolute pixels of an output layout of `width` x `height`.
class VirtualPointer {
 public:
  // Connects to the compositor's socket `runtimeDir`/`socket` and plugs the
  // pointer in; connected() tells whether that worked.
  VirtualPointer(const std::string& runtimeDir, const std::string& socket, int width, int height);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  bool connected() const { return fd_ >= 0 && pointer_ != 0; }
  // Moves the pointer to (x, y) and waits until the compositor has handled it.
  bool moveTo(int x, int y);
  // Presses and releases `button` (a Linux input code, 0x110 the left button).
  bool click(std::uint32_t button = 0x110);

 private:
  void send(std::uint32_t object, std::uint16_t opcode, const std::vector<std::uint32_t>& args);
  // A wl_display.sync round trip, which also collects the globals once.
  bool roundTrip();
  std::uint32_t elapsedMilliseconds() const;

  int fd_ = -1;
  int width_, height_;
  std::uint32_t nextId_ = 2;
  std::uint32_t registry_ = 0;
  std::uint32_t pointer_ = 0;
  std::uint32_t managerName_ = 0, managerVersion_ = 0;
  double started_;
};
