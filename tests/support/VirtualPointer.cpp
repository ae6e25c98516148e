#include "VirtualPointer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "Clock.h"

namespace {

constexpr std::uint32_t displayObject = 1;
constexpr char managerInterface[] = "zwlr_virtual_pointer_manager_v1";

// A string argument: its length with the terminating zero, then its bytes
// padded to whole words.
void appendString(std::vector<std::uint32_t>& args, const std::string& s) {
  args.push_back(static_cast<std::uint32_t>(s.size() + 1));
  std::vector<std::uint32_t> words((s.size() + 1 + 3) / 4, 0);
  std::memcpy(words.data(), s.c_str(), s.size() + 1);
  args.insert(args.end(), words.begin(), words.end());
}

}  // namespace

VirtualPointer::VirtualPointer(const std::string& runtimeDir, const std::string& socket, int width,
                               int height)
    : width_(width), height_(height), started_(now()) {
  const std::string path = runtimeDir + "/" + socket;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  registry_ = nextId_++;
  send(displayObject, 1, {registry_});  // wl_display.get_registry
  if (!roundTrip() || managerName_ == 0) return;
  std::vector<std::uint32_t> bind{managerName_};
  appendString(bind, managerInterface);
  const std::uint32_t manager = nextId_++;
  bind.push_back(1);
  bind.push_back(manager);
  send(registry_, 0, bind);  // wl_registry.bind
  const std::uint32_t pointer = nextId_++;
  send(manager, 0, {0, pointer});  // create_virtual_pointer on the default seat
  if (roundTrip()) pointer_ = pointer;
}

VirtualPointer::~VirtualPointer() {
  if (fd_ < 0) return;
  if (pointer_) {
    send(pointer_, 8, {});  // destroy: the device is unplugged
    roundTrip();
  }
  close(fd_);
}

std::uint32_t VirtualPointer::elapsedMilliseconds() const {
  return static_cast<std::uint32_t>((now() - started_) * 1000);
}

void VirtualPointer::send(std::uint32_t object, std::uint16_t opcode,
                          const std::vector<std::uint32_t>& args) {
  std::vector<std::uint32_t> message{
      object, static_cast<std::uint32_t>((8 + 4 * args.size()) << 16) | opcode};
  message.insert(message.end(), args.begin(), args.end());
  const char* p = reinterpret_cast<const char*>(message.data());
  std::size_t left = message.size() * 4;
  while (fd_ >= 0 && left > 0) {
    const ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
    if (n <= 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

bool VirtualPointer::roundTrip() {
  const std::uint32_t callback = nextId_++;
  send(displayObject, 0, {callback});  // wl_display.sync
  std::vector<unsigned char> in;
  const double deadline = now() + 10;
  while (fd_ >= 0 && now() < deadline) {
    // Every whole message received: the header's object, size and opcode.
    while (in.size() >= 8) {
      std::uint32_t header[2];
      std::memcpy(header, in.data(), 8);
      const std::size_t size = header[1] >> 16;
      if (size < 8 || in.size() < size) break;
      std::vector<std::uint32_t> body((size - 8) / 4);
      std::memcpy(body.data(), in.data() + 8, size - 8);
      in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(size));
      const std::uint32_t object = header[0], opcode = header[1] & 0xffff;
      if (object == callback) return true;                           // wl_callback.done
      if (object == displayObject && opcode == 0) return false;      // wl_display.error
      if (object == registry_ && opcode == 0 && body.size() >= 3) {  // wl_registry.global
        const std::uint32_t length = body[1];
        const char* name = reinterpret_cast<const char*>(&body[2]);
        if (length == sizeof managerInterface && std::memcmp(name, managerInterface, length) == 0) {
          managerName_ = body[0];
          managerVersion_ = body.back();
        }
      }
    }
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    unsigned char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    in.insert(in.end(), buffer, buffer + n);
  }
  return false;
}

bool VirtualPointer::moveTo(int x, int y) {
  if (!connected()) return false;
  // motion_absolute, then frame.
  send(pointer_, 1,
       {elapsedMilliseconds(), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
        static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_)});
  send(pointer_, 4, {});
  return roundTrip();
}

bool VirtualPointer::click(std::uint32_t button) {
  if (!connected()) return false;
  for (std::uint32_t state : {1u, 0u}) {
    send(pointer_, 2, {elapsedMilliseconds(), button, state});  // button
    send(pointer_, 4, {});
  }
  return roundTrip();
}
