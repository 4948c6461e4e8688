// Seam.h: the installed implementation of an interface that a lower layer declares for what it
// needs from a higher one (docs/layers.md).
//
// Seam<I>::Get() is the implementation installed with Install, or none: the lower layer then does
// without it (each interface says what that means). The composition root installs every seam at
// start-up and, on restart, first calls Seams::ResetAll(), which removes the implementation of every
// seam ever installed, and then installs its own again; so nothing installed by a test or a screen
// outlives a restart.
// Thread rule: main thread only.
#pragma once

#include <memory>

namespace Quillmoth {

class Seams {
public:
    // Removes every installed implementation.
    static void ResetAll();
    // Remembers the reset of a seam (done by its first Install).
    static void Register(void (*reset)());
};

template <class I>
class Seam {
public:
    static I* Get() { return Slot().get(); }
    static bool IsInstalled() { return Slot() != nullptr; }
    // Installs (or, with none, removes) the implementation; the one before is destroyed. So an
    // implementation never installs its own seam again from inside one of its calls.
    static void Install(std::unique_ptr<I> implementation) {
        static const bool registered = (Seams::Register(&Reset), true);
        (void)registered;
        Slot() = std::move(implementation);
    }
    static void Reset() { Slot().reset(); }

private:
    static std::unique_ptr<I>& Slot() {
        static std::unique_ptr<I> slot;
        return slot;
    }
};

}  // namespace Quillmoth
