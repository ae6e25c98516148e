/*
 * Writes Wayland requests to a Unix socket by hand and reads back only the few events it needs.
 * The constructor connects, asks for the registry and makes one round trip, which fills globals_;
 * bind() looks interfaces up there. A failed connection or send leaves fd_ at -1, after which
 * send() does nothing, and bind() and roundTrip() report failure.
 */
#include "WaylandWire.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "Clock.h"

namespace {
constexpr std::uint32_t displayObject = 1;
}

WaylandWire::WaylandWire(const std::string& runtimeDir, const std::string& socket)
    : started_(now()) {
  const std::string path = runtimeDir + "/" + socket;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must fit with its terminating zero; a longer one leaves the object unconnected.
  if (path.size() >= sizeof addr.sun_path) return;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  // Object 1 is the display, so the registry becomes 2 and the first sync callback 3.
  registry_ = newId();
  send(displayObject, 1, {registry_});  // wl_display.get_registry
  if (!roundTrip()) {
    close(fd_);
    fd_ = -1;
  }
}

WaylandWire::~WaylandWire() {
  if (fd_ >= 0) close(fd_);
}

std::uint32_t WaylandWire::milliseconds() const {
  return static_cast<std::uint32_t>((now() - started_) * 1000);
}

void WaylandWire::appendString(std::vector<std::uint32_t>& args, const std::string& s) {
  args.push_back(static_cast<std::uint32_t>(s.size() + 1));
  // Rounded up to whole words, zero-filled: "wl_seat" needs 8 bytes with its zero, so (7 + 1 + 3)
  // / 4 = 2 words.
  std::vector<std::uint32_t> words((s.size() + 1 + 3) / 4, 0);
  std::memcpy(words.data(), s.c_str(), s.size() + 1);
  args.insert(args.end(), words.begin(), words.end());
}

void WaylandWire::send(std::uint32_t object, std::uint16_t opcode,
                       const std::vector<std::uint32_t>& args, int fd) {
  if (fd_ < 0) return;
  // The second word has the size in bytes, header included, in its upper half and the opcode in
  // its lower: two arguments make 16 bytes, so 0x00100000 for opcode 0.
  std::vector<std::uint32_t> message{
      object, static_cast<std::uint32_t>((8 + 4 * args.size()) << 16) | opcode};
  message.insert(message.end(), args.begin(), args.end());
  iovec data{message.data(), message.size() * 4};
  msghdr header{};
  header.msg_iov = &data;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&header);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    // The receiver gets its own duplicate of the descriptor, so the caller still owns and closes
    // this one.
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  }
  // Messages this small go whole or not at all.
  if (sendmsg(fd_, &header, MSG_NOSIGNAL) != static_cast<ssize_t>(data.iov_len)) {
    close(fd_);
    fd_ = -1;
  }
}

bool WaylandWire::roundTrip() {
  const std::uint32_t callback = newId();
  send(displayObject, 0, {callback});  // wl_display.sync
  std::vector<unsigned char> in;
  const double deadline = now() + 10;
  while (fd_ >= 0 && now() < deadline) {
    while (in.size() >= 8) {
      std::uint32_t header[2];
      std::memcpy(header, in.data(), 8);
      const std::size_t size = header[1] >> 16;
      // An incomplete message stays in the buffer until more bytes arrive.
      if (size < 8 || in.size() < size) break;
      std::vector<std::uint32_t> body((size - 8) / 4);
      std::memcpy(body.data(), in.data() + 8, size - 8);
      in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(size));
      const std::uint32_t object = header[0], opcode = header[1] & 0xffff;
      if (object == callback) return true;                           // wl_callback.done
      if (object == displayObject && opcode == 0) return false;      // wl_display.error
      if (object == registry_ && opcode == 0 && body.size() >= 3) {  // wl_registry.global
        // The body is name, length, string, version. "wl_seat" makes 5 words, and the (5 - 3) * 4
        // = 8 bytes for text hold its length of 8.
        const std::size_t length = body[1];
        if (length > 0 && length <= (body.size() - 3) * 4) {
          globals_[std::string(reinterpret_cast<const char*>(&body[2]), length - 1)] = body[0];
        }
      }
    }
    pollfd p{fd_, POLLIN, 0};
    // A timeout goes round again, so the deadline is checked while the compositor is silent.
    if (poll(&p, 1, 100) <= 0) continue;
    unsigned char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    in.insert(in.end(), buffer, buffer + n);
  }
  return false;
}

std::uint32_t WaylandWire::bind(const std::string& interface, std::uint32_t version) {
  const auto global = globals_.find(interface);
  if (fd_ < 0 || global == globals_.end()) return 0;
  // The registry's bind request carries the interface and version before the new id, since the
  // id's type is not fixed by the protocol.
  std::vector<std::uint32_t> args{global->second};
  appendString(args, interface);
  const std::uint32_t id = newId();
  args.push_back(version);
  args.push_back(id);
  send(registry_, 0, args);  // wl_registry.bind
  return id;
}
