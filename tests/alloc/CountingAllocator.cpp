#include "CountingAllocator.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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

const bool mallocIsCounted = !SWARM_ASAN;

namespace {
thread_local bool countingHere = false;
std::atomic<long> newCalls{0};
std::atomic<long> mallocCalls{0};
std::atomic<long> ownMallocCalls{0};

// The executable or shared library that holds `address`.
const void* objectOf(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

// This executable, and the C and C++ runtime libraries, which allocate on
// behalf of their callers; found when counting is first turned on.
const void* thisExecutable = nullptr;
const void* cRuntime = nullptr;
const void* cxxRuntime = nullptr;

void findObjects() {
  if (thisExecutable) return;
  thisExecutable = objectOf(reinterpret_cast<const void*>(&objectOf));
  cRuntime = objectOf(reinterpret_cast<const void*>(&strdup));
  cxxRuntime = objectOf(reinterpret_cast<const void*>(&std::get_new_handler));
  // Loads the unwinder now, so that no later backtrace allocates.
  void* frames[4];
  backtrace(frames, 4);
}

bool inRuntime(const void* address) {
  const void* object = objectOf(address);
  return object == cRuntime || object == cxxRuntime;
}

// Calling places of counted calls, noted without allocating.
struct Caller {
  void* address;
  bool isNew;
  long calls;
};
constexpr int maxCallers = 64;
Caller callers[maxCallers];
int callerCount = 0;
long unnotedCalls = 0;

void note(void* address, bool isNew) {
  for (int i = 0; i < callerCount; ++i) {
    if (callers[i].address == address && callers[i].isNew == isNew) {
      ++callers[i].calls;
      return;
    }
  }
  if (callerCount == maxCallers) {
    ++unnotedCalls;
    return;
  }
  callers[callerCount++] = {address, isNew, 1};
}

// The malloc underneath an operator new, and anything the counter itself
// does, is not counted.
struct NotCountedHere {
  NotCountedHere() : was(countingHere) { countingHere = false; }
  ~NotCountedHere() { countingHere = was; }
  bool was;
};

// The code on whose behalf a malloc is made: its caller, or when that is in
// the C or C++ runtime (strdup, fopen, ...), the first caller further out
// that is not.
void* requester(void* caller) {
  if (!inRuntime(caller)) return caller;
  NotCountedHere quiet;
  void* frames[48];
  const int n = backtrace(frames, 48);
  int i = 0;
  while (i < n && frames[i] != caller) ++i;
  for (; i < n; ++i) {
    if (!inRuntime(frames[i])) return frames[i];
  }
  return caller;
}

void countNew(void* caller) {
  if (!countingHere) return;
  newCalls.fetch_add(1, std::memory_order_relaxed);
  note(caller, true);
}

// Unused under AddressSanitizer, where malloc is not replaced.
[[maybe_unused]] void countMalloc(void* caller) {
  if (!countingHere) return;
  mallocCalls.fetch_add(1, std::memory_order_relaxed);
  void* from = requester(caller);
  if (objectOf(from) == thisExecutable) ownMallocCalls.fetch_add(1, std::memory_order_relaxed);
  note(from, false);
}

void* allocate(std::size_t size, void* caller) {
  countNew(caller);
  NotCountedHere quiet;
  return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment, void* caller) {
  countNew(caller);
  NotCountedHere quiet;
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

void countAllocationsHere(bool on) {
  if (on) findObjects();
  countingHere = on;
}

AllocationCounts allocationTotals() {
  return {newCalls.load(), mallocCalls.load(), ownMallocCalls.load()};
}

std::string describeCountedCallers() {
  NotCountedHere quiet;  // the formatting allocates
  std::string out;
  for (int i = 0; i < callerCount; ++i) {
    const Caller& c = callers[i];
    Dl_info info{};
    const char* object = "?";
    unsigned long offset = reinterpret_cast<unsigned long>(c.address);
    if (dladdr(c.address, &info) && info.dli_fname) {
      object = info.dli_fname;
      offset -= reinterpret_cast<unsigned long>(info.dli_fbase);
      if (const char* slash = std::strrchr(object, '/')) object = slash + 1;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%s+0x%lx %s x%ld%s%s\n", object, offset,
                  c.isNew ? "new" : "malloc", c.calls, info.dli_sname ? " in " : "",
                  info.dli_sname ? info.dli_sname : "");
    out += line;
  }
  if (unnotedCalls) out += "and " + std::to_string(unnotedCalls) + " calls from other places\n";
  return out;
}

void forgetCountedCallers() {
  callerCount = 0;
  unnotedCalls = 0;
}

#define CALLER __builtin_return_address(0)

// Aligned blocks come from posix_memalign, which free releases.
static void releaseAligned(void* p) { std::free(p); }
#include "CountingOperators.inc"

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
  countMalloc(CALLER);
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
  countMalloc(CALLER);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  countMalloc(CALLER);
  return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  countMalloc(CALLER);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  countMalloc(CALLER);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  countMalloc(CALLER);
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) noexcept {
  countMalloc(CALLER);
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) noexcept {
  countMalloc(CALLER);
  return __libc_pvalloc(size);
}
}
#endif
