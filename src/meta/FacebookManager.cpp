/*
 * Keeps the id that AppId returns; a later call replaces it.
 */
#include "meta/FacebookManager.h"

namespace Quillmoth {

void FacebookManager::Initialization(const std::string& appId) {
    m_Initialized = true;
    m_AppId = appId;
}

}  // namespace Quillmoth
