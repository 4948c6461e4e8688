// memory.h: what the process holds in memory, for reports and benchmarks.
//
//  - ReadProcessMemory: the resident set now and at its peak, from the kernel (Linux's
//    /proc/self/status; zero where it is not available).
//  - The heap count: bytes of the C++ heap alive (everything `new` and the standard containers hold)
//    and their peak. Counting needs a program that replaces the global operator new and delete and
//    installs its counter with SetHeapCounter (the memory benchmark does); otherwise HeapCounted()
//    is false and the counts are zero. Libraries written in C allocate with malloc and are not in it:
//    a GL driver's own memory stays outside, as do SDL's and the decoders' (sound is counted apart,
//    AudioClip::DecodedBytesOfAll in audio.h).
// Thread rule: any thread.
#pragma once

#include <cstddef>

namespace Quillmoth {

struct ProcessMemory {
    size_t residentBytes = 0;      // resident set now
    size_t peakResidentBytes = 0;  // largest resident set so far
};
ProcessMemory ReadProcessMemory();

struct HeapCount {
    size_t liveBytes = 0;  // allocated and not freed
    size_t peakBytes = 0;  // largest liveBytes so far
};
using HeapCounter = HeapCount (*)();
// Installs the program's counter (none: not counted).
void SetHeapCounter(HeapCounter counter);
bool HeapCounted();
HeapCount ReadHeapCount();

}  // namespace Quillmoth
