/*
 * Keeps one list of reset functions, which Register fills and ResetAll runs in order of
 * registration.
 */
#include "platform/Seam.h"

#include <algorithm>
#include <vector>

namespace Quillmoth {

namespace {

std::vector<void (*)()>& Resets() {
    // Made on first use, so Register works even during static initialisation.
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

void Seams::ResetAll() {
    for (void (*reset)() : Resets())
        reset();
}

void Seams::Register(void (*reset)()) {
    std::vector<void (*)()>& r = Resets();
    if (std::find(r.begin(), r.end(), reset) == r.end()) r.push_back(reset);
}

}  // namespace Quillmoth
