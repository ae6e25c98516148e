#include <emscripten.h>

#include <cstdlib>
#include <new>

// The page's program with its allocations counted, for the page's tests:
// operator new in every form, and malloc, calloc and realloc, whoever calls
// them (the program, the C runtime or the runtime's JavaScript), handed on
// to emscripten's own allocator under its other names. The page has one
// thread. Its hook, Module._ofWebAllocations(), returns the calls counted
// since start-up.

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

namespace {
double calls = 0;

void* allocate(std::size_t size, void*) {
  ++calls;
  return __libc_malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment, void*) {
  ++calls;
  std::size_t a = static_cast<std::size_t>(alignment);
  if (a < sizeof(void*)) a = sizeof(void*);
  void* p = nullptr;
  return posix_memalign(&p, a, size ? size : 1) == 0 ? p : nullptr;
}

void* orThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

#define CALLER nullptr

// Aligned blocks come from posix_memalign, which free releases.
static void releaseAligned(void* p) { std::free(p); }
#include "CountingOperators.inc"

extern "C" {
void* malloc(std::size_t size) {
  ++calls;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  ++calls;
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  ++calls;
  return __libc_realloc(p, size);
}

EMSCRIPTEN_KEEPALIVE double ofWebAllocations() { return calls; }
}
