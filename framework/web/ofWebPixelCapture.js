// The page's side of ofWebPixelCapture, linked with emcc --js-library: a
// read taken or refused, handed to the page's hooks (Module.ofCaptureTaken
// and Module.ofCaptureRefused in dist/web/index.html).
mergeInto(LibraryManager.library, {
  pageCaptureTaken: function(pixels, size, frame) {
    if (Module.ofCaptureTaken) Module.ofCaptureTaken(HEAPU8.slice(pixels, pixels + size), frame);
  },

  // The pending read is refused: the frame it waited for was not drawn.
  pageCaptureRefused: function() {
    if (Module.ofCaptureRefused) Module.ofCaptureRefused();
  },
});
