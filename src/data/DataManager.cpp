#include "data/DataManager.h"

#include "platform/PreferenceManager.h"

namespace Quillmoth {

void DataManager::LoadDefaultResources() {
    m_SettingData = PreferenceManager::Instance()->Load<SettingData>(PreferenceManager::kTYPE::None);
}

void DataManager::SaveSettingData() {
    PreferenceManager::Instance()->Save(m_SettingData, PreferenceManager::kTYPE::None);
}

}  // namespace Quillmoth
