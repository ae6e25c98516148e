#include "ofAppWebWindow.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "ofAppRunner.h"
#include "ofLog.h"

namespace {
const char* const logModule = "ofAppWebWindow";
const char* const canvasSelector = "#canvas";

// The page's one window, for the test hooks below.
ofAppWebWindow* pageWindow = nullptr;

// What the page's listeners queue: the kinds of ofAppWebWindow::Report.
enum ReportKind {
  Move = 1,
  Button = 2,
  Enter = 3,
  Scroll = 4,
  Key = 5,
  Resize = 6,
  ContextLost = 7,
  ContextRestored = 8
};

// The states of the graphics that the page's status line tells (see
// Module.ofGraphics in dist/web/index.html).
enum GraphicsState { GraphicsMissing = 0, GraphicsLost = 1, GraphicsRestored = 2 };
static_assert(offsetof(ofAppWebWindow::Report, kind) == 24, "layout written by the page");
static_assert(offsetof(ofAppWebWindow::Report, key) == 44, "layout written by the page");

// The page's side of the backend, in JavaScript (kept out of clang-format).
// clang-format off

// Listens on the canvas (pointer, wheel, the context's loss and return), on
// the page (keys) and watches the canvas's CSS size; each report is queued
// for the next poll. Pointer capture keeps a drag's positions coming from
// outside the canvas, unclipped. A finger or a pen has no position before it
// lands, so its landing is reported as a motion there, then the press. A
// lost context is let be restored (the default refused) and the page told
// at once. The frame, the canvas's parent, is hidden until the show.
EM_JS(int, pageAttach, (), {
  var canvas = document.getElementById("canvas");
  if (!canvas || !canvas.parentElement) return 0;
  var w = {canvas: canvas, frame: canvas.parentElement, queue: [], listeners: []};
  Module.ofWebWindow = w;
  w.frame.style.visibility = "hidden";
  var push = function(r) { w.queue.push(r); };
  var listen = function(target, type, f) {
    target.addEventListener(type, f);
    w.listeners.push([target, type, f]);
  };
  var buttonMask = [1, 4, 2, 8, 16];
  listen(canvas, "pointermove", function(e) {
    var box = canvas.getBoundingClientRect();
    push({kind: 1, x: e.clientX - box.left, y: e.clientY - box.top});
    // A second button pressed or released while another is held.
    if (e.button >= 0) {
      push({kind: 2, button: e.button, pressed: (e.buttons & buttonMask[e.button]) ? 1 : 0});
    }
  });
  listen(canvas, "pointerdown", function(e) {
    canvas.setPointerCapture(e.pointerId);
    e.preventDefault();
    if (e.pointerType != "mouse") {
      var box = canvas.getBoundingClientRect();
      push({kind: 1, x: e.clientX - box.left, y: e.clientY - box.top});
    }
    push({kind: 2, button: e.button, pressed: 1});
  });
  listen(canvas, "pointerup", function(e) { push({kind: 2, button: e.button, pressed: 0}); });
  // The browser took the pointer for a gesture of its own: it is let go.
  listen(canvas, "pointercancel", function(e) {
    push({kind: 2, button: Math.max(e.button, 0), pressed: 0});
  });
  listen(canvas, "pointerenter", function() { push({kind: 3, pressed: 1}); });
  listen(canvas, "pointerleave", function() { push({kind: 3, pressed: 0}); });
  listen(canvas, "wheel", function(e) {
    push({kind: 4, x: -Math.sign(e.deltaX), y: -Math.sign(e.deltaY)});
  });
  listen(canvas, "contextmenu", function(e) { e.preventDefault(); });
  listen(canvas, "webglcontextlost", function(e) {
    e.preventDefault();
    push({kind: 7});
    if (Module.ofGraphics) Module.ofGraphics("lost");
  });
  listen(canvas, "webglcontextrestored", function() { push({kind: 8}); });
  var key = function(pressed) {
    return function(e) {
      push({kind: 5, pressed: pressed, repeat: e.repeat ? 1 : 0, key: e.key, keyCode: e.keyCode});
    };
  };
  listen(window, "keydown", key(1));
  listen(window, "keyup", key(0));
  w.observer = new ResizeObserver(function(entries) {
    var box = entries[entries.length - 1].contentRect;
    push({kind: 6, x: box.width, y: box.height, ratio: window.devicePixelRatio || 1});
  });
  w.observer.observe(canvas);
  return 1;
});

// Nothing more is delivered: the listeners go, and what is queued.
EM_JS(void, pageDetach, (), {
  var w = Module.ofWebWindow;
  if (!w) return;
  w.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2]); });
  w.listeners = [];
  w.observer.disconnect();
  w.queue = [];
});

// Writes the oldest queued report into `out` in the layout of
// ofAppWebWindow::Report; 0 when there is none. A key name that is not
// printable ASCII, or longer than the field, is written empty.
EM_JS(int, pageNextReport, (ofAppWebWindow::Report* out), {
  var w = Module.ofWebWindow;
  if (!w || w.queue.length == 0) return 0;
  var r = w.queue.shift();
  HEAPF64[out >> 3] = r.x || 0;
  HEAPF64[(out >> 3) + 1] = r.y || 0;
  HEAPF64[(out >> 3) + 2] = r.ratio || 1;
  HEAP32[(out >> 2) + 6] = r.kind;
  HEAP32[(out >> 2) + 7] = r.button || 0;
  HEAP32[(out >> 2) + 8] = r.pressed || 0;
  HEAP32[(out >> 2) + 9] = r.repeat || 0;
  HEAP32[(out >> 2) + 10] = r.keyCode || 0;
  var key = r.key || "";
  var n = key.length > 31 ? 0 : key.length;
  for (var i = 0; i < n; ++i) {
    var c = key.charCodeAt(i);
    if (c < 32 || c > 126) n = 0;
  }
  for (var j = 0; j < n; ++j) HEAPU8[out + 44 + j] = key.charCodeAt(j);
  HEAPU8[out + 44 + n] = 0;
  return 1;
});

EM_JS(void, pageSetFrameSize, (int width, int height), {
  var frame = Module.ofWebWindow.frame;
  frame.style.width = width + "px";
  frame.style.height = height + "px";
});

// The canvas's CSS size as laid out, which the page may keep below the
// frame's (a screen narrower than the frame): width and height into `out`.
EM_JS(void, pageCanvasSize, (double* out), {
  var box = Module.ofWebWindow.canvas.getBoundingClientRect();
  HEAPF64[out >> 3] = box.width;
  HEAPF64[(out >> 3) + 1] = box.height;
});

EM_JS(void, pageShow, (), { Module.ofWebWindow.frame.style.visibility = "visible"; });

EM_JS(double, pageDevicePixelRatio, (), { return window.devicePixelRatio || 1; });

EM_JS(void, pageCaptureTaken, (const unsigned char* pixels, int size, double frame), {
  if (Module.ofCaptureTaken) Module.ofCaptureTaken(HEAPU8.slice(pixels, pixels + size), frame);
});

// The pending read is refused: the frame it waited for was not drawn.
EM_JS(void, pageCaptureRefused, (), {
  if (Module.ofCaptureRefused) Module.ofCaptureRefused();
});

EM_JS(void, pageGraphics, (int state), {
  if (Module.ofGraphics) Module.ofGraphics(["missing", "lost", "restored"][state]);
});

// clang-format on

int toInt(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

ofAppWebWindow::~ofAppWebWindow() {
  if (pageWindow == this) pageWindow = nullptr;
}

bool ofAppWebWindow::setup(const ofGLWindowSettings& s) {
  if (!pageAttach()) {
    ofLog(OF_LOG_ERROR, logModule, "the page has no canvas with the id \"canvas\" in a frame");
    return false;
  }
  attached_ = true;
  pageWindow = this;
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
    pageGraphics(GraphicsMissing);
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

  // Created at the asked size in CSS pixels; the device pixel ratio is known
  // at once, so the pixel-factor rule fixes k and may shrink the frame. The
  // size the canvas then has is read back, as a window system may give a
  // window less than it asked for.
  setCssSize({s.width, s.height});
  const double ratio = pageDevicePixelRatio();
  const ofPixelScale::Size framebuffer{toInt(s.width * ratio), toInt(s.height * ratio)};
  if (const auto shrink =
          input().scale().windowCreated(css_, framebuffer, s.windowMode == OF_WINDOW)) {
    setCssSize(*shrink);
  }
  double laidOut[2] = {};
  pageCanvasSize(laidOut);
  css_ = {toInt(laidOut[0]), toInt(laidOut[1])};
  refreshSize();
  renderer_.setupGraphicDefaults();
  return true;
}

void ofAppWebWindow::setCssSize(ofPixelScale::Size size) {
  css_ = size;
  pageSetFrameSize(size.width, size.height);
}

void ofAppWebWindow::makeCurrent() {
  if (context_ > 0) emscripten_webgl_make_context_current(context_);
}

void ofAppWebWindow::show() {
  if (!attached_) return;
  pageShow();
  input().scale().windowShown();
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
void ofAppWebWindow::swapBuffers() {
  if (!capture_.pending) return;
  if (graphicsLost()) {
    capture_.pending = false;
    pageCaptureRefused();
    return;
  }
  takeCapture();
}

// Lost as the loop has heard it, or since: a loss is reported at the next
// poll, but no frame drawn before it may be read.
bool ofAppWebWindow::graphicsLost() const {
  return renderer_.lost() || (context_ > 0 && emscripten_is_webgl_context_lost(context_));
}

void ofAppWebWindow::pollEvents() {
  while (attached_ && pageNextReport(&report_)) deliver(report_);
}

// The drawing buffer follows the stored size times k.
void ofAppWebWindow::refreshSize() {
  input().setStoredSize(css_.width, css_.height);
  const ofPixelScale::Size want{getWidth(), getHeight()};
  if (want.width != buffer_.width || want.height != buffer_.height) {
    emscripten_set_canvas_element_size(canvasSelector, want.width, want.height);
    buffer_ = want;
  }
}

void ofAppWebWindow::deliver(const Report& r) {
  switch (r.kind) {
    case Move: input().cursorMoved(r.x, r.y); break;
    case Button: input().mouseButton(r.button, r.pressed != 0); break;
    case Enter: input().cursorEntered(r.pressed != 0); break;
    case Scroll: input().scrolled(r.x, r.y); break;
    case Key: input().key(translateKey(r.key), r.keyCode, 0, r.pressed != 0, r.repeat != 0); break;
    case Resize: {
      const ofPixelScale::Size css{toInt(r.x), toInt(r.y)};
      if (css.width != css_.width || css.height != css_.height) {
        css_ = css;
        input().resized(css.width, css.height);
        refreshSize();
      }
      const ofPixelScale::Size framebuffer{toInt(r.x * r.ratio), toInt(r.y * r.ratio)};
      if (const auto shrink = input().scale().framebufferResized(css_, framebuffer)) {
        setCssSize(*shrink);
        refreshSize();
      }
      break;
    }
    case ContextLost:
      // While the context is still lost, its objects can be released quietly.
      renderer_.contextLost(emscripten_is_webgl_context_lost(context_));
      break;
    case ContextRestored: restoreGraphics(); break;
    default: break;
  }
}

// A report of the return may come after the next loss: that one is waited for.
void ofAppWebWindow::restoreGraphics() {
  if (!renderer_.lost() || emscripten_is_webgl_context_lost(context_)) return;
  makeCurrent();
  if (renderer_.contextRestored()) {
    pageGraphics(GraphicsRestored);
  } else if (!emscripten_is_webgl_context_lost(context_)) {
    ofLog(OF_LOG_ERROR, logModule,
          "couldn't make the graphics again after the browser restored them");
    ofExit(1);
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

ofAppWebWindow::CaptureRequest ofAppWebWindow::requestCapture(int x, int y, int width, int height) {
  if (graphicsLost()) return CaptureRequest::Lost;
  if (capture_.pending || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > getWidth() ||
      y + height > getHeight()) {
    return CaptureRequest::Refused;
  }
  capture_.x = x;
  capture_.y = y;
  capture_.width = width;
  capture_.height = height;
  // Sized here, between frames: the frame itself allocates nothing.
  capture_.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  capture_.pending = true;
  return CaptureRequest::Taken;
}

// glReadPixels counts rows from the bottom; the rows are turned top down.
void ofAppWebWindow::takeCapture() {
  Capture& c = capture_;
  c.pending = false;
  renderer_.flush();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(c.x, getHeight() - c.y - c.height, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE,
               c.pixels.data());
  const std::size_t row = static_cast<std::size_t>(c.width) * 4;
  for (int top = 0, bottom = c.height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(c.pixels.begin() + top * row, c.pixels.begin() + (top + 1) * row,
                     c.pixels.begin() + bottom * row);
  }
  pageCaptureTaken(c.pixels.data(), static_cast<int>(c.pixels.size()),
                   static_cast<double>(ofGetFrameNum()));
}

// The page's test hooks (see dist/web/index.html).
extern "C" {
EMSCRIPTEN_KEEPALIVE int ofWebWidth() { return ofGetWidth(); }
EMSCRIPTEN_KEEPALIVE int ofWebHeight() { return ofGetHeight(); }
EMSCRIPTEN_KEEPALIVE double ofWebFrameNum() { return static_cast<double>(ofGetFrameNum()); }
EMSCRIPTEN_KEEPALIVE int ofWebMouseX() { return pageWindow ? pageWindow->input().lastX() : 0; }
EMSCRIPTEN_KEEPALIVE int ofWebMouseY() { return pageWindow ? pageWindow->input().lastY() : 0; }
EMSCRIPTEN_KEEPALIVE int ofWebRequestCapture(int x, int y, int width, int height) {
  return pageWindow ? static_cast<int>(pageWindow->requestCapture(x, y, width, height)) : 0;
}
EMSCRIPTEN_KEEPALIVE int ofWebGraphicsLost() { return pageWindow && pageWindow->graphicsLost(); }
}
