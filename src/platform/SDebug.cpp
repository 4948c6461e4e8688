/*
 * Tells development builds from release builds, fixed at compile time by NDEBUG.
 */
#include "platform/SDebug.h"

namespace Quillmoth {

bool SDebug::isDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

}  // namespace Quillmoth
