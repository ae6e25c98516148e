#include "VirtualKeyboard.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Escape's Linux input code; XKB numbers keys 8 above it.
constexpr std::uint32_t escapeCode = 1;

// The keymap, compiled by the compositor with its own XKB data.
constexpr char keymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes \"swarm\" { minimum = 8; maximum = 255; <ESC> = 9; };\n"
    "  xkb_types \"swarm\" { include \"complete\" };\n"
    "  xkb_compat \"swarm\" { include \"complete\" };\n"
    "  xkb_symbols \"swarm\" { key <ESC> { [ Escape ] }; };\n"
    "};\n";

}  // namespace

VirtualKeyboard::VirtualKeyboard(const std::string& runtimeDir, const std::string& socket)
    : wire_(runtimeDir, socket) {
  const std::uint32_t seat = wire_.bind("wl_seat", 1);
  const std::uint32_t manager = wire_.bind("zwp_virtual_keyboard_manager_v1", 1);
  if (!seat || !manager) return;
  const std::uint32_t keyboard = wire_.newId();
  wire_.send(manager, 0, {seat, keyboard});  // create_virtual_keyboard
  // The keymap travels as a file, its size with the terminating zero.
  const int fd = memfd_create("swarm-keymap", MFD_CLOEXEC);
  if (fd < 0) return;
  const bool written = write(fd, keymap, sizeof keymap) == static_cast<ssize_t>(sizeof keymap);
  if (written) {
    wire_.send(keyboard, 0, {1, static_cast<std::uint32_t>(sizeof keymap)}, fd);  // keymap, XKB v1
  }
  close(fd);
  if (written && wire_.roundTrip()) keyboard_ = keyboard;
}

VirtualKeyboard::~VirtualKeyboard() {
  if (!connected()) return;
  wire_.send(keyboard_, 3, {});  // destroy: the device is unplugged
  wire_.roundTrip();
}

bool VirtualKeyboard::pressEscape() {
  if (!connected()) return false;
  for (const std::uint32_t state : {1u, 0u}) {
    wire_.send(keyboard_, 1, {wire_.milliseconds(), escapeCode, state});  // key
  }
  return wire_.roundTrip();
}
