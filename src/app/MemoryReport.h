// MemoryReport.h: the game's own share of resident memory, apart from what the GL driver and the
// other libraries hold, sampled over a run.
//
// The game's own share is its C++ heap (scene, records, texts, and the pictures kept on the CPU:
// every texture's pixels, font atlases included) plus the decoded sound the mixer holds. The heap is
// the count of platform/memory.h when the program counts it; without it only the pictures are known
// and stand for the heap. The rest of the resident set is the GL driver's (a software GL keeps its
// textures and compiled shaders in the process), the libraries' own allocations and the code.
// Thread rule: main thread (the shared font library is read).
#pragma once

#include <cstddef>
#include <string>

namespace Quillmoth {

class MemoryReport {
public:
    struct Sample {
        size_t residentBytes = 0;      // the process's resident set
        size_t peakResidentBytes = 0;  // its largest so far (the kernel's count)
        size_t heapBytes = 0;          // the C++ heap alive (0 when not counted)
        size_t pictureBytes = 0;       // CPU pixels of every texture (part of the heap)
        size_t fontAtlasBytes = 0;     // CPU pixels of the font atlas pages (part of pictureBytes)
        size_t soundBytes = 0;         // decoded sound held by the mixer (outside the heap)
        bool heapCounted = false;      // heapBytes is a count

        // The game's own share: its heap (or, uncounted, its pictures) and its decoded sound.
        size_t GameBytes() const { return (heapCounted ? heapBytes : pictureBytes) + soundBytes; }
        // What the resident set holds besides: the driver, the libraries, the code.
        size_t OtherBytes() const { return residentBytes > GameBytes() ? residentBytes - GameBytes() : 0; }
    };

    // The figures now.
    static Sample Take();

    // Adds a sample to the run: each figure keeps its largest value.
    void Add(const Sample& s);
    const Sample& Peak() const { return m_Peak; }
    // The sample taken when the resident set was largest.
    const Sample& AtResidentPeak() const { return m_AtResidentPeak; }
    size_t Samples() const { return m_Samples; }
    // The largest game's own share of any sample (its parts may peak at different times).
    size_t PeakGameBytes() const;

    // One paragraph for a benchmark or a tool: the peaks, and the split at the resident peak.
    std::string Text() const;

private:
    Sample m_Peak;            // largest value of each figure
    Sample m_AtResidentPeak;  // the sample with the largest resident set
    size_t m_Samples = 0;     // samples added
    size_t m_PeakGame = 0;    // largest GameBytes() of a sample
};

}  // namespace Quillmoth
