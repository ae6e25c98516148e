#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A Wayland client on the raw wire protocol, enough for the tests' own
// input devices: requests with word arguments (and one file descriptor),
// and a round trip that collects the compositor's globals. No library and
// no generated protocol code: each message is its object, its size and
// opcode, and its arguments.
class WaylandWire {
 public:
  // Connects to the compositor's socket `runtimeDir`/`socket`.
  WaylandWire(const std::string& runtimeDir, const std::string& socket);
  ~WaylandWire();
  WaylandWire(const WaylandWire&) = delete;
  WaylandWire& operator=(const WaylandWire&) = delete;

  bool connected() const { return fd_ >= 0; }
  // A new object id.
  std::uint32_t newId() { return nextId_++; }
  // Sends a request; `fd`, when not -1, travels with it.
  void send(std::uint32_t object, std::uint16_t opcode, const std::vector<std::uint32_t>& args,
            int fd = -1);
  // A wl_display.sync round trip: true once the compositor has handled
  // every request before it, false on a protocol error or a lost connection.
  bool roundTrip();
  // Binds the global `interface` at `version`; its new id, or 0 when the
  // compositor has none.
  std::uint32_t bind(const std::string& interface, std::uint32_t version);
  // Milliseconds since the connection, for the events' time stamps.
  std::uint32_t milliseconds() const;

  // A string argument: its length with the terminating zero, then its
  // bytes padded to whole words.
  static void appendString(std::vector<std::uint32_t>& args, const std::string& s);

 private:
  int fd_ = -1;
  std::uint32_t nextId_ = 2;
  std::uint32_t registry_ = 0;
  std::map<std::string, std::uint32_t> globals_;  // interface -> name
  double started_;
};
