/*
 * Looks at an X display from outside the program under test: it finds windows, reads their
 * properties, geometry and pixels, asks them to close and counts the frames drawn. The searches
 * share topLevelWindows() and the property readers textProperty() and cardinals(). Windows can
 * vanish between two requests, so X errors are ignored and failure shows in the return values.
 * Without a connection the public queries give empty, zero or false results. Frame counting needs
 * watchFrames() before frames(), which adds up events since then.
 */
#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Xlib's default handler ends the process on an error, such as a request for a window that has
// just gone.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// The number of bits to shift a pixel right so that the mask's lowest bit
// lands on bit 0.
int shiftOf(unsigned long mask) {
  // A mask of 0xff0000 gives 16, 0xff00 gives 8. A zero mask gives 0 instead of looping forever.
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

XClient::XClient(const std::string& display) {
  // The handler applies to the whole process, not only to this connection.
  XSetErrorHandler(&ignoreError);
  display_ = XOpenDisplay(display.c_str());
}

XClient::~XClient() {
  if (!display_) return;
  // The damage object belongs to the connection, so it goes before the display is closed.
  if (damage_) XDamageDestroy(display_, damage_);
  XCloseDisplay(display_);
}

XClient::WindowId XClient::root() const { return display_ ? DefaultRootWindow(display_) : 0; }

XClient::WindowId XClient::findViewableWindow(pid_t pid) { return findWindowOf(pid, true); }

XClient::WindowId XClient::findWindow(pid_t pid) { return findWindowOf(pid, false); }

// Under Wine every Windows window is an X window: a program's IME window,
// GLFW's message window and windows of no size (1 x 1 in X) as well, all
// never mapped.
bool XClient::helperWindow(WindowId window) {
  // A window without a name yields nullopt, which equals neither string, and the size test
  // decides.
  const std::optional<std::string> name = textProperty(window, "WM_NAME");
  if (name == "Default IME" || name == "GLFW message window") return true;
  XWindowAttributes a;
  return XGetWindowAttributes(display_, window, &a) && a.width <= 1 && a.height <= 1 &&
         a.map_state == IsUnmapped;
}

std::vector<XClient::WindowId> XClient::topLevelWindows() {
  std::vector<WindowId> windows;
  if (!display_) return windows;
  const auto children = [this](Window parent) {
    std::vector<WindowId> out;
    Window root = 0, up = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    // If the parent has gone the query fails and the list stays empty.
    if (XQueryTree(display_, parent, &root, &up, &list, &count)) out.assign(list, list + count);
    if (list) XFree(list);
    return out;
  };
  for (const WindowId top : children(DefaultRootWindow(display_))) {
    // The outer window is listed even when it is a frame, before its client, so callers filter by
    // property.
    windows.push_back(top);
    // A window manager's frame: its client window is the child with WM_STATE.
    if (!cardinals(top, "WM_STATE").empty()) continue;
    for (const WindowId child : children(top)) {
      if (!cardinals(child, "WM_STATE").empty()) windows.push_back(child);
    }
  }
  return windows;
}

XClient::WindowId XClient::findWindowOf(pid_t pid, bool viewableOnly) {
  for (const WindowId window : topLevelWindows()) {
    const std::vector<unsigned long> owner = cardinals(window, "_NET_WM_PID");
    // Windows without a single process id are skipped, which also passes over frames that carry
    // none.
    if (owner.size() != 1 || static_cast<pid_t>(owner[0]) != pid || helperWindow(window)) continue;
    XWindowAttributes attributes;
    if (!viewableOnly || (XGetWindowAttributes(display_, window, &attributes) &&
                          attributes.map_state == IsViewable)) {
      return window;
    }
  }
  return 0;
}

XClient::WindowId XClient::findWindowWith(const char* property, const std::string& value) {
  for (const WindowId window : topLevelWindows()) {
    XWindowAttributes attributes;
    // The whole value must match, zero bytes included: a WM_CLASS holds two zero-terminated
    // strings and so never equals a plain name.
    if (textProperty(window, property) == value &&
        XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable) {
      return window;
    }
  }
  return 0;
}

std::string XClient::describeWindows() {
  std::string lines;
  for (const WindowId window : topLevelWindows()) {
    const std::optional<Geometry> g = geometry(window);
    // Wine's windows of no size (an IME's, a message window's) say nothing.
    if (g && !g->viewable && g->width <= 1 && g->height <= 1) continue;
    std::string windowClass = textProperty(window, "WM_CLASS").value_or("-");
    // Makes the zeros visible: the class "app\0App\0" prints as app/App/.
    std::replace(windowClass.begin(), windowClass.end(), '\0', '/');
    const std::vector<unsigned long> pid = cardinals(window, "_NET_WM_PID");
    char line[128];
    // The fixed buffer takes only numbers and short words; names and classes of unknown length are
    // appended as strings.
    std::snprintf(line, sizeof line, "0x%lx", window);
    lines += std::string(line) + " class " + windowClass + " name \"" +
             textProperty(window, "WM_NAME").value_or("-") + "\" pid " +
             (pid.empty() ? std::string("-") : std::to_string(pid[0]));
    if (g) {
      std::snprintf(line, sizeof line, " %dx%d+%d+%d %s", g->width, g->height, g->x, g->y,
                    g->viewable ? "viewable" : "not viewable");
      lines += line;
    } else {
      lines += " gone";
    }
    lines += "\n";
  }
  return lines.empty() ? "no top-level window\n" : lines;
}

std::optional<XClient::Geometry> XClient::geometry(WindowId window) {
  XWindowAttributes a;
  if (!display_ || !XGetWindowAttributes(display_, window, &a)) return std::nullopt;
  Geometry g;
  Window child = 0;
  // The attributes' own position is relative to the parent, which may be a frame. Translating the
  // origin gives root coordinates: a borderless client at (4, 24) in a borderless frame at (100,
  // 50) yields (104, 74).
  XTranslateCoordinates(display_, window, a.root, 0, 0, &g.x, &g.y, &child);
  g.width = a.width;
  g.height = a.height;
  g.viewable = a.map_state == IsViewable;
  return g;
}

std::optional<std::string> XClient::textProperty(WindowId window, const char* name) {
  if (!display_) return std::nullopt;
  const Atom atom = XInternAtom(display_, name, False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 bytes are read and longer text is cut.
  if (XGetWindowProperty(display_, window, atom, 0, 1024, False, AnyPropertyType, &type, &format,
                         &items, &after, &data) != Success) {
    return std::nullopt;
  }
  std::optional<std::string> text;
  // A missing property has type None and gives nullopt, while one that exists but is empty gives
  // an empty string.
  if (type != None && format == 8) {
    text = std::string(reinterpret_cast<const char*>(data), items);
  }
  if (data) XFree(data);
  return text;
}

// Accepts a 32-bit property of whatever type, so it reads WM_STATE as well as true cardinals. An
// empty result means absent, empty, of another format or unreadable.
std::vector<unsigned long> XClient::cardinals(WindowId window, const char* name) {
  std::vector<unsigned long> items;
  if (!display_) return items;
  const Atom atom = XInternAtom(display_, name, False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Up to 1 M items: enough for icons up to 512 x 512.
  if (XGetWindowProperty(display_, window, atom, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands 32-bit items over as longs, sign-extended.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // The mask undoes the sign extension: 0xff000000 arrives as 0xffffffffff000000 where long has
    // 64 bits.
    for (unsigned long i = 0; i < count; ++i) items.push_back(values[i] & 0xffffffffUL);
  }
  if (data) XFree(data);
  return items;
}

bool XClient::fixedSize(WindowId window) {
  if (!display_) return false;
  XSizeHints hints;
  std::memset(&hints, 0, sizeof hints);
  long supplied = 0;
  if (!XGetWMNormalHints(display_, window, &hints, &supplied)) return false;
  // Both flags are required because hints left unset are zero here and would compare as equal
  // sizes.
  return (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
         hints.min_width == hints.max_width && hints.min_height == hints.max_height;
}

Image XClient::capture(WindowId window) {
  Image image;
  XWindowAttributes a;
  // X refuses to read the pixels of a window that is not viewable, so such a window gives an empty
  // image.
  if (!display_ || !XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable) {
    return image;
  }
  XImage* x = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width),
                        static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!x) return image;
  // Other depths, or an image without colour masks, also leave the result empty.
  if (x->depth == 24 && x->red_mask && x->green_mask && x->blue_mask) {
    const int rs = shiftOf(x->red_mask), gs = shiftOf(x->green_mask), bs = shiftOf(x->blue_mask);
    image.width = x->width;
    image.height = x->height;
    // Three bytes a pixel, rows without padding; the cast keeps the product out of int arithmetic.
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    std::uint8_t* out = image.rgb.data();
    for (int y = 0; y < x->height; ++y) {
      for (int i = 0; i < x->width; ++i) {
        // With the usual masks 0x203040 splits into 32, 48 and 64.
        const unsigned long p = XGetPixel(x, i, y);
        *out++ = static_cast<std::uint8_t>((p & x->red_mask) >> rs);
        *out++ = static_cast<std::uint8_t>((p & x->green_mask) >> gs);
        *out++ = static_cast<std::uint8_t>((p & x->blue_mask) >> bs);
      }
    }
  }
  // Frees the pixel data together with the structure.
  XDestroyImage(x);
  return image;
}

bool XClient::requestClose(WindowId window) {
  if (!display_) return false;
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window. A true result
  // means only that the event was sent; the program may still take its time or refuse.
  const Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
  return sent != 0;
}

std::optional<std::pair<int, int>> XClient::pointer() {
  if (!display_) return std::nullopt;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  // Fails when the pointer is on another screen of the display.
  if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &winX,
                     &winY, &mask)) {
    return std::nullopt;
  }
  return std::make_pair(rootX, rootY);
}

bool XClient::watchFrames(WindowId window) {
  if (!display_) return false;
  int errorBase = 0;
  if (!XDamageQueryExtension(display_, &damageEventBase_, &errorBase)) return false;
  if (damage_) XDamageDestroy(display_, damage_);
  // Raw rectangles report each drawing operation separately, without merging overlapping ones, so
  // repeated frames of the same area can still be counted.
  damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
  watched_ = window;
  frames_ = {};
  // The server has processed the request on return, so drawing after this call is reported.
  XSync(display_, False);
  return damage_ != 0;
}

XClient::Frames XClient::frames() {
  if (!display_ || !damage_) return frames_;
  XEvent event;
  // Takes the queued damage events without waiting for new ones.
  while (XCheckTypedEvent(display_, damageEventBase_ + XDamageNotify, &event)) {
    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
    // A frame's put starts at the origin; anything else is not a frame.
    if (d.drawable != watched_ || d.area.x != 0 || d.area.y != 0) continue;
    // The count runs on across calls, while the size is that of the latest frame: two puts of 1024
    // x 768 at the origin and one at (10, 10) give count 2, 1024 x 768.
    ++frames_.count;
    frames_.width = d.area.width;
    frames_.height = d.area.height;
  }
  return frames_;
}
