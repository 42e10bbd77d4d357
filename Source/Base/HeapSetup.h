// The program's heap set-up, made once at start.
//
// Opening or importing a large score fills a hundred megabytes or more of
// fresh heap. Where the kernel gives large pages only to memory that asks for
// them (Debian's default), every 4 KiB of that fresh heap was mapped by a
// fault of its own the first time it was written, and on a virtual machine
// those faults cost most of the first open in a process (the same open done
// again reuses the pages and takes a fraction of the time). The C library can
// ask for large pages itself, but only when told so by the environment before
// the process starts.
#pragma once

#include <string_view>

namespace qv::base {

// Lets the heap grow in one large stretch that asks for large pages, and has
// every thread allocate from it. Call first thing in main, before any thread
// starts. Does nothing where the kernel gives large pages to all memory or to
// none, where reserved address space counts as used memory (strict
// overcommit), under a sanitizer, or with a C library other than glibc.
void SetUpHeap();

// Gives each of up to nThreads threads that allocate at once a heap of its
// own from now on. The one heap SetUpHeap makes has a single lock: threads
// that each allocate all the time (the recognition workers) waited on it for
// most of their time. Does nothing where SetUpHeap did nothing.
void AllowThreadHeaps(int nThreads);

// Whether the kernel's large-page mode, as its setting file words it (the
// chosen mode in brackets: "always [madvise] never"), gives large pages only
// to memory that asks for them.
bool LargePagesOnlyOnRequest(std::string_view modeSetting);

} // namespace qv::base
