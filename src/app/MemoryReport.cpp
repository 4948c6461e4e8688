/*
 * Gathers the counters of the process, heap, textures, font atlases and audio clips into one
 * sample, folds samples into running peaks and words the result as a paragraph. Take stores
 * nothing; its result reaches the report only through Add, and Text reads only what Add has kept.
 * Two records are kept side by side: the maximum of each figure, which may come from different
 * samples, and one whole sample whose figures belong together.
 */
#include "app/MemoryReport.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio.h"
#include "platform/font.h"
#include "platform/memory.h"
#include "platform/texture.h"

namespace Quillmoth {

namespace {
// Counts in units of 1024 * 1024 bytes: 1572864 bytes give "1.5 MB".
std::string Megabytes(size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}
}  // namespace

MemoryReport::Sample MemoryReport::Take() {
    Sample s;
    const ProcessMemory process = ReadProcessMemory();
    s.residentBytes = process.residentBytes;
    s.peakResidentBytes = process.peakResidentBytes;
    s.heapCounted = HeapCounted();
    s.heapBytes = ReadHeapCount().liveBytes;
    s.pictureBytes = Texture::CpuBytesOfAll();
    const FontLibrary& fonts = *FontLibrary::Shared();
    for (int i = 0; i < fonts.PageCount(); ++i) {
        if (const TexturePtr& page = fonts.Page(i)) s.fontAtlasBytes += page->CpuBytes();
    }
    s.soundBytes = AudioClip::DecodedBytesOfAll();
    return s;
}

void MemoryReport::Add(const Sample& s) {
    // On a tie the later sample replaces the earlier one.
    if (m_Samples == 0 || s.residentBytes >= m_AtResidentPeak.residentBytes) m_AtResidentPeak = s;
    m_Peak.residentBytes = std::max(m_Peak.residentBytes, s.residentBytes);
    m_Peak.peakResidentBytes = std::max(m_Peak.peakResidentBytes, s.peakResidentBytes);
    m_Peak.heapBytes = std::max(m_Peak.heapBytes, s.heapBytes);
    m_Peak.pictureBytes = std::max(m_Peak.pictureBytes, s.pictureBytes);
    m_Peak.fontAtlasBytes = std::max(m_Peak.fontAtlasBytes, s.fontAtlasBytes);
    m_Peak.soundBytes = std::max(m_Peak.soundBytes, s.soundBytes);
    m_Peak.heapCounted = m_Peak.heapCounted || s.heapCounted;
    // The total is compared per sample, not built from separate peaks: heap 10 with sound 1, then
    // heap 4 with sound 5, gives 11, where the peaks would add up to 15.
    m_PeakGame = std::max(m_PeakGame, s.GameBytes());
    ++m_Samples;
}

size_t MemoryReport::PeakGameBytes() const {
    return m_PeakGame;
}

std::string MemoryReport::Text() const {
    const Sample& p = m_Peak;
    const Sample& r = m_AtResidentPeak;
    // The kernel's peak also covers moments between samples, so it can exceed every sampled value.
    std::string out = "resident at most " + Megabytes(std::max(p.residentBytes, p.peakResidentBytes)) +
                      "; the game's own share at most " + Megabytes(PeakGameBytes()) + ": ";
    out += p.heapCounted ? "heap " + Megabytes(p.heapBytes) : std::string("heap not counted");
    out += ", pictures on the CPU " + Megabytes(p.pictureBytes) + " (font atlases " +
           Megabytes(p.fontAtlasBytes) + "), decoded sound " + Megabytes(p.soundBytes);
    out += "; at the resident peak the game held " + Megabytes(r.GameBytes()) +
           " and the GL driver, the "
           "libraries and the code " +
           Megabytes(r.OtherBytes());
    return out;
}

}  // namespace Quillmoth
