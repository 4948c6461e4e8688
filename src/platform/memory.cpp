/*
 * Reads the resident set from the kernel's status file and forwards heap counts from a counter the
 * program installs; where either source is absent the figures stay zero.
 */
#include "platform/memory.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace Quillmoth {

namespace {
std::atomic<HeapCounter> g_Counter{nullptr};

// "VmRSS:     123456 kB" -> bytes; false when the line is another.
bool ReadKiBLine(const char* line, const char* key, size_t& bytes) {
    const size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0) return false;
    unsigned long long kib = 0;
    if (std::sscanf(line + n, " %llu", &kib) != 1) return false;
    // The kernel's kB are units of 1024 bytes: 123456 kB gives 126418944.
    bytes = static_cast<size_t>(kib) * 1024u;
    return true;
}
}  // namespace

ProcessMemory ReadProcessMemory() {
    ProcessMemory m;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return m;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (!ReadKiBLine(line, "VmRSS:", m.residentBytes)) ReadKiBLine(line, "VmHWM:", m.peakResidentBytes);
    }
    std::fclose(status);
    return m;
}

void SetHeapCounter(HeapCounter counter) {
    g_Counter.store(counter);
}

bool HeapCounted() {
    return g_Counter.load() != nullptr;
}

HeapCount ReadHeapCount() {
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // the counter in between.
    const HeapCounter counter = g_Counter.load();
    return counter ? counter() : HeapCount{};
}

}  // namespace Quillmoth
