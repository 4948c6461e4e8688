#include "presentation/SoundManager.h"

namespace Quillmoth {

void SoundManager::SetAudioSourceTags(Enum bgm, Enum effect, Enum storyEffect) {
    m_BGMTag = bgm.Name();
    m_EffectTag = effect.Name();
    m_StoryEffectTag = storyEffect.Name();
}

void SoundManager::SetRootPaths(const std::string& bgmRoot, const std::string& sfxRoot) {
    m_BGMRoot = bgmRoot;
    m_SFXRoot = sfxRoot;
}

void SoundManager::Initialization() { m_Initialized = true; }

void SoundManager::DisposeObject() { SingletonGameObject<SoundManager>::DisposeObject(); }

}  // namespace Quillmoth
