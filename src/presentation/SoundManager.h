// SoundManager.h: music, interface effects and story effects.
//
// What start-up needs of it: the three audio sources by tag, the root paths of music and effects,
// Initialization, and the two volumes from the settings. Playing, the clip caches and the fades
// come with the sound issue of this wave.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "app/Singleton.h"

namespace Quillmoth {

class SoundManager : public SingletonGameObject<SoundManager> {
public:
    const char* ClassName() const override { return "SoundManager"; }

    void SetAudioSourceTags(Enum bgm, Enum effect, Enum storyEffect);
    void SetRootPaths(const std::string& bgmRoot, const std::string& sfxRoot);
    void Initialization();
    void SetBGMVolume(float volume) { m_BGMVolume = volume; }
    void SetSFXVolume(float volume) { m_SFXVolume = volume; }
    float BGMVolume() const { return m_BGMVolume; }
    float SFXVolume() const { return m_SFXVolume; }
    bool IsInitialized() const { return m_Initialized; }
    const std::string& BGMRootPath() const { return m_BGMRoot; }
    void DisposeObject() override;

private:
    std::string m_BGMTag, m_EffectTag, m_StoryEffectTag;  // tags of the audio sources
    std::string m_BGMRoot = "Sounds/BGM/";                // music root path
    std::string m_SFXRoot = "Sounds/SFX/";                // effect root path
    float m_BGMVolume = 1.0f;                             // music volume 0..1
    float m_SFXVolume = 1.0f;                             // effect volume 0..1
    bool m_Initialized = false;                           // Initialization ran
};

}  // namespace Quillmoth
