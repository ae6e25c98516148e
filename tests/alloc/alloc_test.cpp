#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "Harness.h"
#include "ofApp.h"

// Under AddressSanitizer the malloc family belongs to the sanitizer's own
// allocator, so only operator new and delete are replaced there.
#if defined(__SANITIZE_ADDRESS__)
#define SWARM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SWARM_ASAN 1
#endif
#endif
#ifndef SWARM_ASAN
#define SWARM_ASAN 0
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> newCalls{0};
std::atomic<long> mallocCalls{0};

void count(std::atomic<long>& calls) {
  if (counting.load(std::memory_order_relaxed)) calls.fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
  count(newCalls);
  return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  count(newCalls);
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

void* operator new(std::size_t n) { return orThrow(allocate(n)); }
void* operator new[](std::size_t n) { return orThrow(allocate(n)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return orThrow(allocateAligned(n, a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return orThrow(allocateAligned(n, a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(n, a);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

#if !SWARM_ASAN
// The malloc family, counted and handed on to glibc's allocator.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size) noexcept {
  count(mallocCalls);
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
  count(mallocCalls);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  count(mallocCalls);
  return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  count(mallocCalls);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  count(mallocCalls);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  count(mallocCalls);
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) noexcept {
  count(mallocCalls);
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) noexcept {
  count(mallocCalls);
  return __libc_pvalloc(size);
}
}
#endif

namespace {
struct Counts {
  long news;
  long mallocs;
};

// Counts the allocations made by `work`.
template <class Work>
Counts countDuring(Work work) {
  const long news = newCalls.load(), mallocs = mallocCalls.load();
  counting.store(true);
  work();
  counting.store(false);
  return {newCalls.load() - news, mallocCalls.load() - mallocs};
}

void* volatile sink;

constexpr int frames = 1000;

// The swarm set up on the scripted window, then `frames` whole iterations of
// the frame loop counted, each with one pointer report for its poll. The
// reports go into the window's reserved queue; the swap of the iteration after
// the counted ones ends the count and the run.
struct SwarmRun {
  SwarmRun() {
    app = std::shared_ptr<ofApp>(new ofApp());  // zero-filled, as main creates it
    harness.start(app);
    harness.window->stopRecording();
    ScriptedWindow& w = *harness.window;
    ofMainLoop& loop = *harness.loop;
    w.onSwap = [&w, &loop] {
      // A pointer circling the centre at 200 to 300 pixels: squares both
      // chase it and jump away from it.
      const double t = 0.05 * w.swaps;
      w.queueMove(512 + 300 * std::cos(t), 384 + 200 * std::sin(t));
      if (w.swaps == frames) {
        counting.store(false);
        loop.shouldClose(0);
      }
    };
    counts = countDuring([&loop] { loop.loop(); });
  }

  Harness harness;
  std::shared_ptr<ofApp> app;
  Counts counts{};
};
}  // namespace

TEST(Allocation, TheCounterSeesOperatorNew) {
  const Counts c = countDuring([] {
    sink = new int(1);
    delete static_cast<int*>(sink);
    sink = new char[3];
    delete[] static_cast<char*>(sink);
  });
  EXPECT_EQ(c.news, 2);
}

TEST(Allocation, TheCounterSeesTheMallocFamily) {
  if (SWARM_ASAN) GTEST_SKIP() << "under AddressSanitizer malloc is the sanitizer's, not replaced";
  const Counts c = countDuring([] {
    sink = std::malloc(8);
    sink = std::realloc(sink, 64);
    std::free(sink);
    sink = std::calloc(2, 8);
    std::free(sink);
  });
  EXPECT_EQ(c.mallocs, 3);
}

TEST(Allocation, SwarmFramesMakeNoOperatorNewCall) {
  SwarmRun run;
  EXPECT_EQ(run.counts.news, 0);
  EXPECT_EQ(run.harness.window->swaps, frames + 1);
  EXPECT_EQ(run.harness.window->polls, frames + 1);
  EXPECT_NE(run.app->lastMouseX, 0);
  int moved = 0;
  for (int i = 0; i < ofApp::squareCount; ++i) moved += run.app->squareSize[i] != 50;
  EXPECT_GT(moved, 0) << "the swarm chased the pointer";
}

TEST(Allocation, SwarmFramesMakeNoMallocCall) {
  if (SWARM_ASAN) {
    GTEST_SKIP() << "under AddressSanitizer malloc is the sanitizer's and is not replaced; "
                    "operator new is still counted";
  }
  SwarmRun run;
  EXPECT_EQ(run.counts.mallocs, 0);
  EXPECT_EQ(run.harness.window->swaps, frames + 1);
}
