/*
 * Drives a virtual pointer over its own Wayland connection. The constructor binds the manager and
 * creates the device, and the other methods need that to have worked; each ends in a round trip,
 * so the compositor has handled its requests.
 */
#include "VirtualPointer.h"

VirtualPointer::VirtualPointer(const std::string& runtimeDir, const std::string& socket, int width,
                               int height)
    : wire_(runtimeDir, socket), width_(width), height_(height) {
  const std::uint32_t manager = wire_.bind("zwlr_virtual_pointer_manager_v1", 1);
  if (!manager) return;
  const std::uint32_t pointer = wire_.newId();
  wire_.send(manager, 0, {0, pointer});  // create_virtual_pointer on the default seat
  // Until this succeeds pointer_ stays 0, so moveTo() and the destructor send nothing.
  if (wire_.roundTrip()) pointer_ = pointer;
}

VirtualPointer::~VirtualPointer() {
  if (!connected()) return;
  wire_.send(pointer_, 8, {});  // destroy: the device is unplugged
  wire_.roundTrip();
}

bool VirtualPointer::moveTo(int x, int y) {
  if (!connected()) return false;
  wire_.send(pointer_, 1,  // motion_absolute
             {wire_.milliseconds(), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
              static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_)});
  wire_.send(pointer_, 4, {});  // frame
  return wire_.roundTrip();
}
