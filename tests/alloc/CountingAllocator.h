#pragma once

#include <string>

// Replaces the global allocation functions of the binary it is linked into
// and counts the calls made on a thread while counting is on there. Other
// threads (a GL driver's workers) are never counted. Under AddressSanitizer
// the malloc family belongs to the sanitizer, and on Windows to the C
// runtime: there only operator new is replaced and counted.

struct AllocationCounts {
  long news = 0;     // operator new and new[], every form, whoever calls it
  long mallocs = 0;  // malloc, calloc, realloc and the aligned forms
  // The mallocs requested by code of this executable (the framework and the
  // application are linked in statically; the window system, GL and X
  // libraries are shared): its own calls, and those it makes through the C
  // and C++ runtime (strdup, fopen, ...).
  long ownMallocs = 0;
};

// Whether malloc and its relatives are replaced (and so counted) here.
extern const bool mallocIsCounted;

// Turns counting on or off for the calling thread.
void countAllocationsHere(bool on);
// The totals counted so far on all threads.
AllocationCounts allocationTotals();

// The allocations that `work` makes on the calling thread.
template <class Work>
AllocationCounts countDuring(Work work) {
  const AllocationCounts before = allocationTotals();
  countAllocationsHere(true);
  work();
  countAllocationsHere(false);
  const AllocationCounts after = allocationTotals();
  return {after.news - before.news, after.mallocs - before.mallocs,
          after.ownMallocs - before.ownMallocs};
}

// The code that made the counted calls, one line per calling place (for a
// malloc, the requester as above): its file and offset, the function when
// known, "new" or "malloc", and how often. For failure messages; empty when
// nothing was counted.
std::string describeCountedCallers();
// Forgets the calling places noted so far.
void forgetCountedCallers();
