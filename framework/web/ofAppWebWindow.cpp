#include "ofAppWebWindow.h"

#include <emscripten/html5.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ofLog.h"

// The page's side, in ofAppWebWindow.js.
extern "C" {
int pageAttach(const char* layout, void (*contextLost)(ofAppWebWindow* window),
               ofAppWebWindow* window);
void pageDetach();
int pageNextReport(ofWebReport* out);
void pageSetFrameSize(double width, double height);
void pageCanvasSize(int* out);
void pageShow();
double pageDevicePixelRatio();
void pageGraphics(const char* state);
}

namespace {
const char* const logModule = "ofAppWebWindow";
const char* const canvasSelector = "#canvas";

// ofWebReport's layout and the kinds the page reports, as JSON for the
// page's listeners: they write each field by its name. Made once, at setup.
std::string reportLayout() {
  using R = ofWebReport;
  const auto entry = [](const char* name, std::size_t value) {
    return "\"" + std::string(name) + "\":" + std::to_string(value);
  };
  const std::string doubles = entry("x", offsetof(R, x)) + "," + entry("y", offsetof(R, y));
  const std::string ints =
      entry("kind", offsetof(R, kind)) + "," + entry("button", offsetof(R, button)) + "," +
      entry("pressed", offsetof(R, pressed)) + "," + entry("repeat", offsetof(R, repeat)) + "," +
      entry("keyCode", offsetof(R, keyCode));
  const std::string keyName =
      std::to_string(offsetof(R, keyName)) + "," + std::to_string(sizeof(R::keyName));
  const std::string kinds = entry("Move", R::Move) + "," + entry("Button", R::Button) + "," +
                            entry("Enter", R::Enter) + "," + entry("Leave", R::Leave) + "," +
                            entry("Scroll", R::Scroll) + "," + entry("Key", R::Key) + "," +
                            entry("Resize", R::Resize) + "," +
                            entry("ContextRestored", R::ContextRestored);
  return "{\"doubles\":{" + doubles + "},\"ints\":{" + ints + "},\"keyName\":[" + keyName +
         "],\"kinds\":{" + kinds + "}}";
}

int toInt(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

bool ofAppWebWindow::setup(const ofGLWindowSettings& s) {
  // The loss is acted on as the browser announces it, not at the next poll:
  // the return may come before the next frame, which must not draw with
  // the objects of the lost context.
  const auto contextLost = [](ofAppWebWindow* window) { window->renderer_.contextLost(); };
  if (!pageAttach(reportLayout().c_str(), contextLost, this)) {
    ofLog(OF_LOG_ERROR, logModule, "the page has no canvas with the id \"canvas\" in a frame");
    return false;
  }
  attached_ = true;
  // Opaque, so that the page shows the pixels glReadPixels reads; WebGL
  // only says whether to antialias, and the browser picks the samples.
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = false;
  attributes.depth = s.depthBits > 0;
  attributes.stencil = s.stencilBits > 0;
  attributes.antialias = s.numSamples > 0;
  attributes.premultipliedAlpha = true;
  attributes.preserveDrawingBuffer = false;
  attributes.majorVersion = 1;
  attributes.minorVersion = 0;
  context_ = emscripten_webgl_create_context(canvasSelector, &attributes);
  if (context_ <= 0) {
    pageGraphics("missing");
    ofLog(OF_LOG_ERROR, logModule,
          "couldn't create a WebGL context: this browser has no WebGL, or it is turned off");
    close();
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  if (!renderer_.createProgram()) {
    close();
    return false;
  }

  // One buffer pixel per device pixel at every ratio, so k stays 1: the
  // frame is made the asked size in device pixels, its CSS size that over
  // the ratio. The size the canvas then has is read back, as a window system
  // may give a window less than it asked for. The buffer the page made is
  // kept where it has that size already.
  const double ratio = pageDevicePixelRatio();
  pageSetFrameSize(s.width / ratio, s.height / ratio);
  int laidOut[2] = {};
  pageCanvasSize(laidOut);
  device_ = {laidOut[0], laidOut[1]};
  emscripten_get_canvas_element_size(canvasSelector, &buffer_.width, &buffer_.height);
  refreshSize();
  renderer_.setupGraphicDefaults();
  return true;
}

void ofAppWebWindow::makeCurrent() {
  if (context_ > 0) emscripten_webgl_make_context_current(context_);
}

void ofAppWebWindow::show() {
  if (!attached_) return;
  pageShow();
}

// The canvas keeps the last frame: a page has no window to take away.
void ofAppWebWindow::close() {
  if (!attached_) return;
  pageDetach();
  attached_ = false;
}

void ofAppWebWindow::setWindowShouldClose() {
  shouldClose_ = true;
  // The run ends at the loop's next test: nothing more is delivered.
  close();
}

// The browser presents the frame when the animation frame returns.
void ofAppWebWindow::swapBuffers() { capture_.frameDrawn(graphicsLost()); }

// Lost as the browser announced it, or a moment before: the context is lost
// before its loss is announced, and no frame drawn meanwhile may be read.
bool ofAppWebWindow::graphicsLost() const {
  return renderer_.lost() || (context_ > 0 && emscripten_is_webgl_context_lost(context_));
}

void ofAppWebWindow::pollEvents() {
  while (attached_ && pageNextReport(&report_)) deliver(report_);
}

// The drawing buffer follows the stored size (k is 1).
void ofAppWebWindow::refreshSize() {
  input().setStoredSize(device_.width, device_.height);
  const ofPixelScale::Size want{getWidth(), getHeight()};
  if (want.width != buffer_.width || want.height != buffer_.height) {
    emscripten_set_canvas_element_size(canvasSelector, want.width, want.height);
    buffer_ = want;
  }
}

void ofAppWebWindow::deliver(const ofWebReport& r) {
  switch (r.kind) {
    case ofWebReport::Move: input().cursorMoved(r.x, r.y); break;
    case ofWebReport::Button: input().mouseButton(r.button, r.pressed != 0); break;
    case ofWebReport::Enter: input().cursorEntered(true); break;
    case ofWebReport::Leave: input().cursorEntered(false); break;
    case ofWebReport::Scroll: input().scrolled(r.x, r.y); break;
    case ofWebReport::Key:
      input().key(translateKey(r.keyName), r.keyCode, 0, r.pressed != 0, r.repeat != 0);
      break;
    case ofWebReport::Resize: {
      const ofPixelScale::Size device{toInt(r.x), toInt(r.y)};
      if (device.width != device_.width || device.height != device_.height) {
        device_ = device;
        input().resized(device.width, device.height);
        refreshSize();
      }
      break;
    }
    case ofWebReport::ContextRestored: restoreGraphics(); break;
    default: break;
  }
}

// A report of the return may come after the next loss: that one is waited for.
void ofAppWebWindow::restoreGraphics() {
  if (!renderer_.lost() || emscripten_is_webgl_context_lost(context_)) return;
  makeCurrent();
  if (renderer_.contextRestored()) {
    pageGraphics("restored");
  } else if (!emscripten_is_webgl_context_lost(context_)) {
    ofLog(OF_LOG_ERROR, logModule,
          "couldn't make the graphics again after the browser restored them");
    input().backendFailed(1);
  }
}

int ofAppWebWindow::translateKey(const char* key) {
  struct Named {
    const char* name;
    int key;
  };
  static const Named named[] = {
      {"Escape", OF_KEY_ESC},
      {"Enter", OF_KEY_RETURN},
      {"Tab", OF_KEY_TAB},
      {"Backspace", OF_KEY_BACKSPACE},
      {"Delete", OF_KEY_DEL},
      {"ArrowLeft", OF_KEY_LEFT},
      {"ArrowRight", OF_KEY_RIGHT},
      {"ArrowUp", OF_KEY_UP},
      {"ArrowDown", OF_KEY_DOWN},
      {"PageUp", OF_KEY_PAGE_UP},
      {"PageDown", OF_KEY_PAGE_DOWN},
      {"Home", OF_KEY_HOME},
      {"End", OF_KEY_END},
      {"Insert", OF_KEY_INSERT},
      {"Shift", OF_KEY_SHIFT},
      {"Control", OF_KEY_CONTROL},
      {"Alt", OF_KEY_ALT},
      {"Meta", OF_KEY_SUPER},
  };
  if (!key || !*key) return OF_KEY_UNKNOWN;
  if (key[1] == '\0') {
    const unsigned char c = static_cast<unsigned char>(key[0]);
    return c >= 0x20 && c < 0x7f ? c : OF_KEY_UNKNOWN;
  }
  for (const Named& n : named) {
    if (std::strcmp(key, n.name) == 0) return n.key;
  }
  if (key[0] == 'F') {
    char* end = nullptr;
    const long f = std::strtol(key + 1, &end, 10);
    if (*end == '\0' && f >= 1 && f <= 12) return OF_KEY_F1 + static_cast<int>(f) - 1;
  }
  return OF_KEY_UNKNOWN;
}
