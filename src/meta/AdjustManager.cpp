/*
 * Sets the flag that IsInitialized reports; calling it again changes nothing.
 */
#include "meta/AdjustManager.h"

namespace Quillmoth {

void AdjustManager::Initialization() {
    m_Initialized = true;
}

}  // namespace Quillmoth
