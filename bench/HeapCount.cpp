// The global operator new and delete of a benchmark that reports memory: every allocation of the
// C++ heap is counted (its usable size, as malloc rounds it) and the count is installed as the
// program's heap counter (platform/memory.h). Not in builds with AddressSanitizer, which keeps its
// own operators.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/memory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_HEAP_COUNT_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Clang answers through __has_feature and GCC through this macro. Both definitions are identical,
// so a compiler that meets both tests redefines the name without a conflict.
#define QM_HEAP_COUNT_OFF 1
#endif

#if !defined(QM_HEAP_COUNT_OFF)

namespace {

// Both counters are constant-initialized, so allocations made by static initializers of other
// units are already counted correctly. Relaxed order is enough because no other data is published
// through them.
std::atomic<size_t> g_Live{0};
std::atomic<size_t> g_Peak{0};

// The size is read back from the block, not taken from the request, so that Uncount, which sees
// only the pointer, subtracts the same number.
void* Counted(void* p) {
    if (!p) return nullptr;
    const size_t size = malloc_usable_size(p);
    const size_t now = g_Live.fetch_add(size, std::memory_order_relaxed) + size;
    size_t peak = g_Peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // value: with now 120 and peak 100, a rival's 150 is loaded and stops it.
    while (now > peak && !g_Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}

void Uncount(void* p) {
    if (p) g_Live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

// Retries as long as a new-handler is installed, since the handler may have released memory; it
// ends with a block or an exception. A request for 0 bytes becomes 1, because malloc(0) may return
// null and would pass for a failure.
void* Allocate(size_t size) {
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return Counted(p);
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* AllocateAligned(size_t size, std::align_val_t align) {
    // posix_memalign refuses an alignment below the size of a pointer, so a request for 4 becomes
    // 8 on a 64-bit platform.
    const size_t a = std::max(sizeof(void*), static_cast<size_t>(align));
    for (;;) {
        void* p = nullptr;
        if (posix_memalign(&p, a, size ? size : 1) == 0) return Counted(p);
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

// Serves plain and aligned blocks alike, as free accepts both. Uncounting must come first: the
// size of a block can't be asked for after its release.
void Free(void* p) {
    Uncount(p);
    std::free(p);
}

Quillmoth::HeapCount Read() {
    // Two separate loads, so while other threads allocate, the pair need not belong to one
    // instant.
    return {g_Live.load(std::memory_order_relaxed), g_Peak.load(std::memory_order_relaxed)};
}

// The initializer exists for its side effect: it registers Read during static initialization, so
// main needs no call.
const bool g_Installed = [] {
    Quillmoth::SetHeapCounter(&Read);
    return true;
}();

}  // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
// Catches everything, including what a new-handler throws, because an exception leaving a noexcept
// function would end the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
// The size passed in is ignored: it is the requested one, while the count holds the usable one,
// which may be larger.
void operator delete(void* p, size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, size_t) noexcept {
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    Free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Free(p);
}

#endif
