// The page's animation frames for ofWebBackend.cpp, linked with emcc
// --js-library (under node, where the unit tests run, there are none): one
// requestAnimationFrame per frame, the callback run as the runtime runs a
// callback of its own, so that the run's end (an ExitStatus thrown by
// emscripten_force_exit) stops there quietly.
mergeInto(LibraryManager.library, {
  pageHasAnimationFrames: function() { return typeof requestAnimationFrame == 'function' ? 1 : 0; },

  pageRequestAnimationFrame__deps: ['$callUserCallback'],
  pageRequestAnimationFrame: function(callback, arg) {
    requestAnimationFrame(function() {
      callUserCallback(function() { {{{ makeDynCall('vi', 'callback') }}}(arg); });
    });
  },
});
