#include "data/client/FirebaseManager.h"

namespace Quillmoth {

void FirebaseManager::CheckAndFixDependenciesAsync(std::function<void(bool)> callback) {
    StartTask(m_Check, Answer(std::move(callback)));
}

Task FirebaseManager::Answer(std::function<void(bool)> callback) {
    co_await WaitFrame();
    if (callback) callback(true);
}

void FirebaseManager::Initialization() {
    m_Initialized = true;
}

}  // namespace Quillmoth
