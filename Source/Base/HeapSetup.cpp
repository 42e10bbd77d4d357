#include "Base/HeapSetup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qv::base {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kOwnAllocator = false;
#else
constexpr bool kOwnAllocator = true;
#endif
#else
constexpr bool kOwnAllocator = true;
#endif

// The address space the heap takes at once: room for the largest scores
// (the 16-part, 1,600-bar yardstick peaks at about 385 MiB). Only what is
// written to becomes memory; the rest stays address space.
constexpr std::size_t kHeapReserveBytes = std::size_t(512) << 20;

// Blocks up to this size come from the heap too, and so in large pages. The
// C library raises its own threshold to this value once the first such block
// is given back; it keeps the threshold where it is once it is set.
constexpr int kLargestHeapBlockBytes = 32 << 20;

// With a heap per thread, blocks from this size on are mapped alone and
// given back whole when freed: a thread's page-sized work buffers would
// otherwise be carved from its heap between the objects that stay.
constexpr int kThreadWorkBlockBytes = 256 << 10;

std::string ReadSettingFile(const char* pszPath)
{
    std::ifstream file(pszPath);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

bool LargePagesOnlyOnRequest(std::string_view modeSetting)
{
    const std::size_t open = modeSetting.find('[');
    const std::size_t close = modeSetting.find(']', open);
    return open != std::string_view::npos && close != std::string_view::npos &&
           modeSetting.substr(open + 1, close - open - 1) == "madvise";
}

void SetUpHeap()
{
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (!kOwnAllocator || !LargePagesOnlyOnRequest(ReadSettingFile("/sys/kernel/mm/transparent_hugepage/enabled")))
        return;
    // Under strict overcommit the reserve would count as memory in use.
    if (ReadSettingFile("/proc/sys/vm/overcommit_memory").rfind('2', 0) == 0)
        return;

    // One heap for every thread: each other thread would otherwise fill heaps
    // of its own (a MusicXML import runs on one), which ask for no large pages.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlockBytes);
    // The heap grows by the reserve and keeps that much address space free at
    // its top when it gives memory back, so the stretch that asks for large
    // pages stays in place; memory beyond it goes back to the system.
    mallopt(M_TOP_PAD, int(kHeapReserveBytes));
    mallopt(M_TRIM_THRESHOLD, int(kHeapReserveBytes));

    // A block larger than the heap's free top makes it grow.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::size_t freeTop = mallinfo2().keepcost;
    void* pBlock = std::malloc(freeTop + page);
    if (pBlock == nullptr)
        return;
    const std::uintptr_t first = std::uintptr_t(pBlock) & ~(page - 1);
    const auto end = std::uintptr_t(sbrk(0));
    // The block lies in the grown heap unless the allocator is not the C
    // library's own (a memory checker's): then nothing is advised.
    if (first < end && end - first < 2 * kHeapReserveBytes)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    std::free(pBlock);
#endif
}

void AllowThreadHeaps(int nThreads)
{
#if defined(__linux__) && defined(__GLIBC__)
    // The main heap and one for every such thread; the C library makes them
    // as the threads meet each other on a lock.
    if (kOwnAllocator && nThreads > 1) {
        mallopt(M_ARENA_MAX, nThreads + 1);
        mallopt(M_MMAP_THRESHOLD, kThreadWorkBlockBytes);
    }
#else
    (void)nThreads;
#endif
}

} // namespace qv::base
