// DataManager.h: the single holder of the player's state on the device: the settings record (read
// at start-up, written after every change) and the two values kept only on the device: how far the
// prologue was played before sign-in and the name typed in it.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "data/SettingData.h"
#include "platform/SingletonGameObject.h"

namespace Quillmoth {

class DataManager : public SingletonGameObject<DataManager> {
public:
    const char* ClassName() const override { return "DataManager"; }

    // Loads the settings record from the preference store (not encoded).
    void LoadDefaultResources();
    // Writes the settings record to the preference store.
    void SaveSettingData();
    SettingData& GetSettingData() { return m_SettingData; }

    int PrologueLastIndex = 0;     // how far the prologue was played before sign-in
    std::string PrologueName;      // the name typed during the prologue, until sign-in sends it

private:
    SettingData m_SettingData;     // the device's settings
};

}  // namespace Quillmoth
