/*
 * Runs a headless sway in a private temporary directory, starts one program on it as a Wayland or
 * X11 client, and steers and watches that program through command-line tools and virtual input
 * devices. start() has to come first: it fills in the directories and then the socket names that
 * toolEnv(), launch() and the plug methods read. launch() comes next, because onWindow() and
 * appId() find the window by the process id of app_. What sway shows is read back through grim and
 * swaymsg, each run by tool() as a short-lived child.
 */
#include "SwaySession.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Clock.h"

namespace {

// The user sway runs as when the tests run as root: nobody.
constexpr uid_t nobody = 65534;

// Channels from 0 to 255 fill the buffer exactly: seven characters and the terminating null, so
// {0, 10, 0} gives "#000a00".
std::string hex(const Rgb& c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
  return s;
}

// The first entry of `dir` whose name starts with `prefix` and does not end
// in `notSuffix`, or "".
std::string entryStartingWith(const std::string& dir, const std::string& prefix,
                              const std::string& notSuffix = "") {
  // With `ec`, a directory that cannot be opened gives an empty range instead of an exception, so
  // a caller that polls just tries again.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // The length is compared first because the unsigned subtraction would wrap for a name shorter
    // than the suffix.
    const bool excluded =
        !notSuffix.empty() && name.size() >= notSuffix.size() &&
        name.compare(name.size() - notSuffix.size(), notSuffix.size(), notSuffix) == 0;
    if (name.rfind(prefix, 0) == 0 && !excluded) return name;
  }
  return "";
}

// The string value of `key` in the first JSON object member named so after
// `from` in `json`; "null" for null, "" when there is none.
std::string jsonValueAfter(const std::string& json, std::size_t from, const std::string& key) {
  // The match is on text, with exactly one space after the colon, so it depends on swaymsg's
  // indented output.
  const std::string member = "\"" + key + "\": ";
  const std::size_t at = json.find(member, from);
  if (at == std::string::npos) return "";
  std::size_t begin = at + member.size();
  if (json.compare(begin, 4, "null") == 0) return "null";
  if (json[begin] != '"') return "";
  // Steps past the opening quote first, so that the search finds the closing one.
  const std::size_t end = json.find('"', ++begin);
  return end == std::string::npos ? "" : json.substr(begin, end - begin);
}

}  // namespace

// Clients go before the compositor they are connected to, and the directory goes last because
// sway's sockets and configuration live in it. sway gets five seconds to end by itself before it
// is killed.
SwaySession::~SwaySession() {
  pointer_.reset();
  keyboard_.reset();
  app_.kill();
  if (sway_.running()) {
    sway_.signal(SIGTERM);
    if (!sway_.wait(5)) sway_.kill();
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

// setpriv replaces itself with the command, so the child's process id stays that of the program,
// which onWindow() and appId() rely on.
std::vector<std::string> SwaySession::asSwayUser(const std::vector<std::string>& argv) const {
  if (geteuid() != 0) return argv;
  // The parent-death signal is set again after the change of user, which
  // clears it, so that sway never outlives the test.
  std::vector<std::string> out{"setpriv",
                               "--reuid=" + std::to_string(nobody),
                               "--regid=" + std::to_string(nobody),
                               "--clear-groups",
                               "--pdeathsig",
                               "KILL",
                               "--"};
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

// WAYLAND_DISPLAY is a bare name, looked up inside XDG_RUNTIME_DIR, while SWAYSOCK has to be the
// full path.
ChildProcess::EnvChanges SwaySession::toolEnv() const {
  return {{"XDG_RUNTIME_DIR", runtimeDir_},
          {"WAYLAND_DISPLAY", socket_},
          {"SWAYSOCK", runtimeDir_ + "/" + ipc_},
          {"DISPLAY", std::nullopt}};
}

// A child still running after 30 seconds yields no status and so counts as a failure, like a
// non-zero one. The caller owns `child` and can read its output afterwards.
bool SwaySession::tool(ChildProcess& child, const std::vector<std::string>& argv) {
  return child.start(argv, toolEnv()) && child.wait(30) == std::optional<int>(0);
}

testing::AssertionResult SwaySession::start(bool pointer) {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the six X in place, hence the writable string. An empty TMPDIR counts as
  // unset.
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/swarm-sway-XXXXXX";
  if (!mkdtemp(dir.data())) return testing::AssertionFailure() << "no private directory";
  // Set only once the directory exists, so the destructor removes it even if a later step fails.
  dir_ = dir;
  runtimeDir_ = dir + "/run";
  home_ = dir + "/home";
  const bool root = geteuid() == 0;
  // sway's user reaches its runtime directory (mode 0700, its own) and home
  // through the session's directory.
  if (chmod(dir.c_str(), 0755) != 0 || mkdir(runtimeDir_.c_str(), 0700) != 0 ||
      mkdir(home_.c_str(), 0755) != 0 ||
      (root && (chown(runtimeDir_.c_str(), nobody, nobody) != 0 ||
                chown(home_.c_str(), nobody, nobody) != 0))) {
    return testing::AssertionFailure() << "could not prepare " << dir;
  }
  const std::string config = dir + "/config";
  {
    std::ofstream f(config);
    f << "output HEADLESS-1 mode " << outputWidth << "x" << outputHeight << " bg "
      << hex(background) << " solid_color\n"
      << "default_border none\n"
         "default_floating_border none\n"
         "focus_follows_mouse no\n"
         "for_window [shell=\".*\"] floating enable\n";
    // sway picks the X display number itself, so a shell it starts writes the number to a file
    // that the loop below polls.
    if (client_ == Client::XWayland) {
      f << "xwayland enable\n"
           "exec sh -c 'echo \"$DISPLAY\" > "
        << runtimeDir_ << "/x-display'\n";
    } else {
      f << "xwayland disable\n";
    }
    // Flushing here brings a write error to light, which the stream's destructor would swallow.
    if (!f.flush()) return testing::AssertionFailure() << "could not write " << config;
  }
  if (!sway_.start(asSwayUser({"sway", "-c", config}), {{"XDG_RUNTIME_DIR", runtimeDir_},
                                                        {"HOME", home_},
                                                        {"WLR_BACKENDS", "headless"},
                                                        {"WLR_RENDERER", "pixman"},
                                                        {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                        {"WAYLAND_DISPLAY", std::nullopt},
                                                        {"DISPLAY", std::nullopt},
                                                        {"SWAYSOCK", std::nullopt}})) {
    return testing::AssertionFailure() << "sway did not start";
  }
  // Ready once both sockets are there and swaybg has drawn the background.
  const double deadline = now() + 30;
  bool ready = false;
  while (!ready && now() < deadline && sway_.alive()) {
    // The lock file beside the socket, such as wayland-1.lock, has the same prefix and must not be
    // taken for it.
    if (socket_.empty()) socket_ = entryStartingWith(runtimeDir_, "wayland-", ".lock");
    if (ipc_.empty()) ipc_ = entryStartingWith(runtimeDir_, "sway-ipc.");
    if (client_ == Client::XWayland && xDisplay_.empty()) {
      // While the file is missing or empty, xDisplay_ stays empty and the next round reads again.
      std::ifstream in(runtimeDir_ + "/x-display");
      std::getline(in, xDisplay_);
    }
    // capture() needs socket_, so it waits for the names. Two opposite corners in the background
    // colour show that it covers the output.
    if (!socket_.empty() && !ipc_.empty() && (client_ == Client::Wayland || !xDisplay_.empty())) {
      const Image image = capture();
      ready = !image.empty() && image.at(0, 0) == background &&
              image.at(image.width - 1, image.height - 1) == background;
    }
    if (!ready) sleepFor(0.05);
  }
  if (!ready) return testing::AssertionFailure() << "sway did not show its background:\n" << log();
  if (pointer && (!plugPointer() || !plugKeyboard())) {
    return testing::AssertionFailure() << "no virtual pointer or keyboard:\n" << log();
  }
  return testing::AssertionSuccess();
}

// `env` is a copy, and the session's own entries replace the caller's under the same names.
bool SwaySession::launch(const std::string& binary, ChildProcess::EnvChanges env) {
  env["XDG_RUNTIME_DIR"] = runtimeDir_;
  if (client_ == Client::XWayland) {
    env["DISPLAY"] = xDisplay_;
    env["WAYLAND_DISPLAY"] = std::nullopt;
    env["HOME"] = home_;
    return app_.start(asSwayUser({binary}), env);
  }
  env["WAYLAND_DISPLAY"] = socket_;
  env["DISPLAY"] = std::nullopt;
  return app_.start({binary}, env);
}

Image SwaySession::capture() {
  ChildProcess grim;
  if (!tool(grim, {"grim", "-t", "ppm", "-"})) return {};
  return Image::fromPpm(grim.out());
}

bool SwaySession::plugPointer() {
  // A newly plugged pointer is put where the last successful movePointer() left it.
  pointer_ = std::make_unique<VirtualPointer>(runtimeDir_, socket_, outputWidth, outputHeight);
  return pointer_->connected() && pointer_->moveTo(pointerAt_.first, pointerAt_.second);
}

bool SwaySession::movePointer(int x, int y) {
  if (!pointer_ || !pointer_->moveTo(x, y)) return false;
  pointerAt_ = {x, y};
  return true;
}

bool SwaySession::plugKeyboard() {
  keyboard_ = std::make_unique<VirtualKeyboard>(runtimeDir_, socket_);
  return keyboard_->connected();
}

bool SwaySession::pressEscape() { return keyboard_ && keyboard_->pressEscape(); }

bool SwaySession::onWindow(const std::string& command) {
  ChildProcess swaymsg;
  return tool(swaymsg, {"swaymsg", "[pid=" + std::to_string(app_.pid()) + "] " + command});
}

bool SwaySession::requestClose() { return onWindow("kill"); }

bool SwaySession::hide(Hiding how) {
  switch (how) {
    case Hiding::OtherWorkspace: return onWindow("move container to workspace 2");
    case Hiding::Scratchpad: return onWindow("move scratchpad");
    // No command is sent for this one, so the caller gets false.
    case Hiding::Minimised: break;
  }
  return false;
}

std::optional<std::string> SwaySession::appId() {
  ChildProcess swaymsg;
  if (!tool(swaymsg, {"swaymsg", "-t", "get_tree"})) return std::nullopt;
  const std::string tree = swaymsg.out();
  // The comma ends the number, so process 12 does not match 123. The name is then searched for
  // from this point on, past the pid member.
  const std::size_t node = tree.find("\"pid\": " + std::to_string(app_.pid()) + ",");
  if (node == std::string::npos) return "(no window of the program in sway's tree)";
  // An X11 window is known by its class.
  return jsonValueAfter(tree, node, client_ == Client::XWayland ? "class" : "app_id");
}
