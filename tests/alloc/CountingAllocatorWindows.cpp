/*
 * Counts the operator new calls of threads that have counting on and notes which code made them.
 * Each counted call adds to the atomic total and to a fixed table of return addresses, which
 * describeCountedCallers turns into text. The allocation helpers, releaseAligned and CALLER stand
 * before CountingOperators.inc so that its text can use them.
 */
#include <malloc.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "CountingAllocator.h"

// CountingAllocator on Windows: operator new is replaced and counted; the C
// runtime's malloc cannot be replaced in a static link, so it is not.
const bool mallocIsCounted = false;

namespace {
thread_local bool countingHere = false;
std::atomic<long> newCalls{0};

// Calling places of counted calls, noted without allocating.
struct Caller {
  void* address;
  long calls;
};
constexpr int maxCallers = 64;
Caller callers[maxCallers];
int callerCount = 0;
long unnotedCalls = 0;

void countNew(void* caller) {
  if (!countingHere) return;
  newCalls.fetch_add(1, std::memory_order_relaxed);
  for (int i = 0; i < callerCount; ++i) {
    if (callers[i].address == caller) {
      ++callers[i].calls;
      return;
    }
  }
  // Once 64 places are noted, a new one adds only to unnotedCalls; known places still count up.
  if (callerCount == maxCallers) {
    ++unnotedCalls;
    return;
  }
  callers[callerCount++] = {caller, 1};
}

void* allocate(std::size_t size, void* caller) {
  countNew(caller);
  // malloc(0) may return null, which orThrow would take for a failure.
  return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment, void* caller) {
  countNew(caller);
  return _aligned_malloc(size ? size : 1, static_cast<std::size_t>(alignment));
}

void* orThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void countAllocationsHere(bool on) { countingHere = on; }

AllocationCounts allocationTotals() { return {newCalls.load(), 0, 0}; }

std::string describeCountedCallers() {
  const bool was = countingHere;  // the formatting allocates
  countingHere = false;
  std::string out;
  for (int i = 0; i < callerCount; ++i) {
    HMODULE module = nullptr;
    char name[MAX_PATH] = "?";
    // The module's reference count is left alone, so nothing has to be released here.
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        static_cast<LPCSTR>(callers[i].address), &module);
    if (module) GetModuleFileNameA(module, name, sizeof name);
    char line[MAX_PATH + 64];
    // A caller 0x1234 bytes past the module's base prints +0x1234; with no module found, the name
    // stays ? and the whole address is printed.
    std::snprintf(line, sizeof line, "%s+0x%llx new x%ld\n", name,
                  static_cast<unsigned long long>(static_cast<char*>(callers[i].address) -
                                                  reinterpret_cast<char*>(module)),
                  callers[i].calls);
    out += line;
  }
  if (unnotedCalls) out += "and " + std::to_string(unnotedCalls) + " calls from other places\n";
  countingHere = was;
  return out;
}

// newCalls is kept, as countDuring works from differences of the totals.
void forgetCountedCallers() {
  callerCount = 0;
  unnotedCalls = 0;
}

#define CALLER __builtin_return_address(0)

// Aligned blocks come from _aligned_malloc, which only _aligned_free releases.
static void releaseAligned(void* p) { _aligned_free(p); }
#include "CountingOperators.inc"
