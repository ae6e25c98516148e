// The page's side of ofAppWebWindow, linked with emcc --js-library. The
// reports' layout and kinds come from the C++ side (ofWebReport) at
// attach, by name, so that the two sides cannot disagree.
mergeInto(LibraryManager.library, {
  // Listens on the canvas (pointer, wheel, the context's loss and return), on
  // the page (keys) and watches the canvas's size in device pixels; each
  // report is queued for the next poll. Positions are CSS pixels from the
  // canvas's top-left corner times devicePixelRatio: device pixels, the
  // window's screen units here. Pointer capture keeps a drag's positions
  // coming from outside the canvas, unclipped. A finger or a pen has no
  // position before it lands, so its landing is reported as a motion there,
  // then the press. A lost context is let be restored (the default refused),
  // and `contextLost(handle)` and the page are told at once; its return is
  // reported. The frame, the canvas's parent, is hidden until the show.
  // `layout` is ofWebReport's layout as JSON: the offsets of its numbers,
  // its key name's offset and size, and the numbers of its kinds. `handle`
  // is the window, which the page's test hooks are given (Module.ofWebWindow
  // keeps it until the detach).
  pageAttach__deps: ['$callUserCallback'],
  pageAttach: function(layout, contextLost, handle) {
    var canvas = document.getElementById("canvas");
    if (!canvas || !canvas.parentElement) return 0;
    var L = JSON.parse(UTF8ToString(layout));
    var kind = function(name) {
      if (!(name in L.kinds)) throw new Error("ofWebReport has no kind " + name);
      return L.kinds[name];
    };
    var Move = kind("Move"), Button = kind("Button"), Enter = kind("Enter"), Leave = kind("Leave");
    var Scroll = kind("Scroll"), Key = kind("Key"), Resize = kind("Resize");
    var ContextRestored = kind("ContextRestored");
    var w = {canvas: canvas, frame: canvas.parentElement, queue: [], listeners: [], layout: L,
             handle: handle};
    Module.ofWebWindow = w;
    w.frame.style.visibility = "hidden";
    var push = function(r) { w.queue.push(r); };
    var listen = function(target, type, f) {
      target.addEventListener(type, f);
      w.listeners.push([target, type, f]);
    };
    var buttonMask = [1, 4, 2, 8, 16];
    var moved = function(e) {
      var box = canvas.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      push({kind: Move, x: (e.clientX - box.left) * ratio, y: (e.clientY - box.top) * ratio});
    };
    listen(canvas, "pointermove", function(e) {
      moved(e);
      // A second button pressed or released while another is held.
      if (e.button >= 0) {
        push({kind: Button, button: e.button, pressed: (e.buttons & buttonMask[e.button]) ? 1 : 0});
      }
    });
    listen(canvas, "pointerdown", function(e) {
      canvas.setPointerCapture(e.pointerId);
      e.preventDefault();
      if (e.pointerType != "mouse") moved(e);
      push({kind: Button, button: e.button, pressed: 1});
    });
    listen(canvas, "pointerup", function(e) { push({kind: Button, button: e.button, pressed: 0}); });
    // The browser took the pointer for a gesture of its own: it is let go.
    listen(canvas, "pointercancel", function(e) {
      push({kind: Button, button: Math.max(e.button, 0), pressed: 0});
    });
    listen(canvas, "pointerenter", function() { push({kind: Enter}); });
    listen(canvas, "pointerleave", function() { push({kind: Leave}); });
    listen(canvas, "wheel", function(e) {
      push({kind: Scroll, x: -Math.sign(e.deltaX), y: -Math.sign(e.deltaY)});
    });
    listen(canvas, "contextmenu", function(e) { e.preventDefault(); });
    listen(canvas, "webglcontextlost", function(e) {
      e.preventDefault();
      callUserCallback(function() { {{{ makeDynCall('vi', 'contextLost') }}}(handle); });
      if (Module.ofGraphics) Module.ofGraphics("lost");
    });
    listen(canvas, "webglcontextrestored", function() { push({kind: ContextRestored}); });
    var key = function(pressed) {
      return function(e) {
        push({kind: Key, pressed: pressed, repeat: e.repeat ? 1 : 0, keyName: e.key,
              keyCode: e.keyCode});
      };
    };
    listen(window, "keydown", key(1));
    listen(window, "keyup", key(0));
    // The browser's own count of the device pixels where it has one (it also
    // tells of a new ratio), else the CSS size times the ratio, rounded. A
    // count more than a pixel away from that is not one: under Chromium's
    // emulation of a ratio it is the CSS size.
    w.observer = new ResizeObserver(function(entries) {
      var entry = entries[entries.length - 1];
      var ratio = window.devicePixelRatio || 1;
      var css = entry.contentRect;
      var size = [Math.round(css.width * ratio), Math.round(css.height * ratio)];
      var device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      if (device && Math.abs(device.inlineSize - css.width * ratio) < 1 &&
          Math.abs(device.blockSize - css.height * ratio) < 1) {
        size = [device.inlineSize, device.blockSize];
      }
      push({kind: Resize, x: size[0], y: size[1]});
    });
    try {
      w.observer.observe(canvas, {box: "device-pixel-content-box"});
    } catch (e) {
      w.observer.observe(canvas);
    }
    return 1;
  },

  // Nothing more is delivered: the listeners go, and what is queued. The
  // page's hooks no longer reach the window.
  pageDetach: function() {
    var w = Module.ofWebWindow;
    if (!w) return;
    w.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2]); });
    w.listeners = [];
    w.observer.disconnect();
    w.queue = [];
    w.handle = 0;
  },

  // Writes the oldest queued report into the ofWebReport at `out`; 0 when
  // there is none. A number the report does not give is written 0. A key name that is not printable ASCII, or longer than the field, is
  // written empty.
  pageNextReport: function(out) {
    var w = Module.ofWebWindow;
    if (!w || w.queue.length == 0) return 0;
    var r = w.queue.shift(), L = w.layout;
    for (var d in L.doubles) HEAPF64[(out + L.doubles[d]) >> 3] = r[d] || 0;
    for (var i in L.ints) HEAP32[(out + L.ints[i]) >> 2] = r[i] || 0;
    var name = r.keyName || "", at = out + L.keyName[0];
    var n = name.length >= L.keyName[1] ? 0 : name.length;
    for (var c = 0; c < n; ++c) {
      var code = name.charCodeAt(c);
      if (code < 32 || code > 126) n = 0;
    }
    for (var j = 0; j < n; ++j) HEAPU8[at + j] = name.charCodeAt(j);
    HEAPU8[at + n] = 0;
    return 1;
  },

  pageSetFrameSize: function(width, height) {
    var frame = Module.ofWebWindow.frame;
    frame.style.width = width + "px";
    frame.style.height = height + "px";
  },

  // The canvas's size in device pixels as laid out (the page may keep it
  // below the frame's, on a screen narrower than the frame): its CSS size
  // times the ratio, rounded, into `out`. The size observer's first report
  // follows with the browser's own count.
  pageCanvasSize: function(out) {
    var box = Module.ofWebWindow.canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    HEAP32[out >> 2] = Math.round(box.width * ratio);
    HEAP32[(out >> 2) + 1] = Math.round(box.height * ratio);
  },

  pageShow: function() { Module.ofWebWindow.frame.style.visibility = "visible"; },

  pageDevicePixelRatio: function() { return window.devicePixelRatio || 1; },

  // The state of the graphics, by name, for the page's status line (see
  // Module.ofGraphics in dist/web/index.html).
  pageGraphics: function(state) {
    if (Module.ofGraphics) Module.ofGraphics(UTF8ToString(state));
  },
});
