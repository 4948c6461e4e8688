// SoundManager.h: the game's audio on three channels: looping music, interface sounds that overlap,
// and story effects where a new one cuts the old.
//
// Clips are loaded by key, from a content bundle (music: root + key + ".ogg"; effects: root + key +
// ".wav") or from the built-in resources (root + key, any sound extension). The key, not the path,
// is the cache key, so a key loaded from a bundle and from the built-in resources shares one entry;
// the first load's result is kept even when nothing loaded, so a missing sound warns once and then
// stays silent until Clear. Music clips stream from their bytes, which the cached clip keeps.
//
// Volumes: the music volume setting (SetBGMVolume) and, apart from it, the music channel's own
// volume that the story's fade-out moves (SetBGMChannelVolume); the interface channel's volume
// (SetEffectVolume; a PlayEffect at a volume other than 1 leaves the channel at that volume); the
// story channel's volume. A muted interface or story channel skips a play instead of playing it
// silently.
//
// Focus: on losing focus the music pauses; on regaining it the output is reset, the music and
// interface sounds stop, and the music starts again at the position it had.
//
// Pitch: the mixer has no pitch control and nothing in the game plays at a pitch other than 1; the
// pitch calls keep their value only.
// Thread rule: main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/InterfaceSounds.h"
#include "platform/SingletonGameObject.h"
#include "platform/audio.h"

namespace Quillmoth {

class SoundManager : public SingletonGameObject<SoundManager> {
public:
    QM_NESTED_ENUM(kBGM, INTRO = 0, LOBBY = 1)
    using kSFX = ::Quillmoth::kSFX;  // the interface sounds (app/InterfaceSounds.h)

    const char* ClassName() const override { return "SoundManager"; }

    // ---- set-up
    // The scene tags of the three channels (kept for the record: the mixer's channels are the
    // device's own).
    void SetAudioSourceTags(Enum bgm, Enum effect, Enum storyEffect);
    void SetRootPaths(const std::string& bgmRoot, const std::string& sfxRoot);
    // Subscribes to the application's focus changes and opens the audio output.
    void Initialization();
    bool IsInitialized() const { return m_Initialized; }
    // The effect volume setting: the interface channel and the story channel.
    void SetSFXVolume(float volume);
    float SFXVolume() const { return GetEffectVolume(); }
    const std::string& BGMRootPath() const { return m_BGMRootPath; }
    const std::string& EffectRootPath() const { return m_EffectRootPath; }
    // The audio output (opened on first use).
    AudioDevice& Device();

    // ---- music
    // From a bundle: root + key + ".ogg". Ignored for an empty key.
    void PlayBGM(Enum bundle, const std::string& key);
    void PlayBGM(const std::string& bundle, const std::string& key);
    void PlayBGM(Enum bundle, kBGM key) { PlayBGM(bundle, std::string(EnumName(key))); }
    // From the built-in resources: root + key. A key that already starts with the music root is
    // taken without it.
    void PlayBGM(const std::string& key);
    void PlayBGM(kBGM key) { PlayBGM(std::string(EnumName(key))); }
    // Stops the music that plays and loops `clip`. Ignored for none.
    void PlayBGM(const AudioClipPtr& clip);
    // Plays the current clip again: from where it was when paused, else from the start.
    void PlayBGM();
    void PauseBGM();
    void ResumeBGM() { PlayBGM(); }
    // Stops the music and forgets its clip.
    void StopBGM();
    // Plays only when no music sounds or the one that sounds has another name.
    void CheckPlayBGM(const std::string& key);
    void CheckPlayBGM(kBGM key) { CheckPlayBGM(std::string(EnumName(key))); }
    void CheckPlayBGM(Enum bundle, const std::string& name);
    void CheckPlayBGM(Enum bundle, kBGM name) { CheckPlayBGM(bundle, std::string(EnumName(name))); }
    // The music volume setting: stored and applied to the channel.
    void SetBGMVolume(float volume);
    float GetBGMVolume() const { return m_BGMVolume; }
    float BGMVolume() const { return m_BGMVolume; }
    // The music channel's volume without changing the setting (the story's fade-out moves it).
    void SetBGMChannelVolume(float volume);
    float BGMChannelVolume() const { return m_BGMChannelVolume; }
    void SetBGMLoopChange();
    bool IsBGMLooping() const { return m_BGMLoop; }
    void SetBGMPitch(float pitch) { m_BGMPitch = pitch; }
    float BGMPitch() const { return m_BGMPitch; }
    // The name of the current music clip; "" when none.
    const std::string& CurrentBGM() const;
    // Whether the music sounds now (not paused, not stopped, not played out).
    bool IsPlayingBGM() const;

    // ---- interface sounds (one-shots that overlap)
    // From a bundle: root + key + ".wav".
    void PlayEffect(Enum bundle, const std::string& key, float volume = 1.0f);
    void PlayEffect(const std::string& bundle, const std::string& key, float volume = 1.0f);
    void PlayEffect(Enum bundle, kSFX key, float volume = 1.0f) {
        PlayEffect(bundle, std::string(EnumName(key)), volume);
    }
    // From the built-in resources: root + key.
    void PlayEffect(const std::string& key, float volume = 1.0f);
    void PlayEffect(kSFX key, float volume = 1.0f) { PlayEffect(std::string(EnumName(key)), volume); }
    // Ignored for none or while the channel is muted; a volume other than 1 becomes the channel's.
    void PlayEffect(const AudioClipPtr& clip, float volume);
    void StopEffect();
    // Pauses the sounds that play; when none plays, forgets the last clip.
    void PauseEffect();
    // Resumes when a clip is set.
    void ResumeEffect();
    void SetEffectVolume(float volume);
    float GetEffectVolume() const { return m_EffectVolume; }
    void SetEffectPitch(float pitch) { m_EffectPitch = pitch; }
    float EffectPitch() const { return m_EffectPitch; }

    // ---- story effects (one channel: a new effect cuts the previous one)
    // From a bundle: effect root + key + ".wav", in the shared effect cache.
    void PlayStoryEffect(Enum bundle, const std::string& key, float volume);
    // From the built-in resources at the path `key` itself.
    void PlayStoryEffect(const std::string& key, float volume);
    void PlayStoryEffect(const AudioClipPtr& clip, float volume);
    void StopStoryEffect();
    void SetStoryEffectVolume(float volume);
    float StoryEffectVolume() const { return m_StoryEffectVolume; }
    void SetStoryEffectPitch(float pitch) { m_StoryEffectPitch = pitch; }
    float StoryEffectPitch() const { return m_StoryEffectPitch; }
    // The name of the story clip last played and not stopped; "" when none.
    const std::string& CurrentStoryEffect() const;

    // ---- caches and life
    void ResetPitch();
    // Stops music and interface sounds and empties both caches (failed keys load again).
    void Clear();
    size_t CachedBGMCount() const { return m_DicOfBGM.size(); }
    size_t CachedEffectCount() const { return m_DicOfEffect.size(); }
    // Empties the caches, unsubscribes from focus changes and destroys the manager.
    void DisposeObject() override;

protected:
    void OnDestroy() override;

private:
    // The cached clip of `key`, loading it with `load` on a miss (the result is cached even when
    // it is none).
    template <class Load>
    AudioClipPtr Cached(std::map<std::string, AudioClipPtr>& cache, const std::string& key, Load&& load);
    // The clip named `key` from a bundle asset or a built-in resource; none, with a warning, when
    // it is missing or does not decode.
    AudioClipPtr LoadBundleClip(const std::string& bundleName, const std::string& key,
                                const std::string& path, const std::string& extension, AudioClipKind kind);
    AudioClipPtr LoadResourceClip(const std::string& key, const std::string& path, AudioClipKind kind);
    // The music key of a built-in load: without the music root when it starts with it.
    std::string BuiltInMusicKey(const std::string& key) const;
    void OnFocus(bool hasFocus);
    void Unsubscribe();

    // The device is declared first so that it goes last: the cached clips are freed before it.
    std::unique_ptr<AudioDevice> m_Device;              // the audio output, opened on first use
    std::map<std::string, AudioClipPtr> m_DicOfBGM;     // music clips by key; none: failed
    std::map<std::string, AudioClipPtr> m_DicOfEffect;  // interface and story clips by key; none: failed
    AudioClipPtr m_BGMClip;                             // the music's clip; none when stopped
    AudioClipPtr m_EffectClip;                          // the interface sound last played
    AudioClipPtr m_StoryEffectClip;                     // the story effect last played
    std::string m_AudioSourceForBGM;                    // tag of the music channel
    std::string m_AudioSourceForEffect;                 // tag of the interface channel
    std::string m_AudioSourceForStoryEffect;            // tag of the story channel
    std::string m_BGMRootPath = "Sounds/BGM/";          // music root path
    std::string m_EffectRootPath = "Sounds/SFX/";       // effect root path
    float m_BGMVolume = 1.0f;                           // music volume setting 0..1
    float m_BGMChannelVolume = 1.0f;                    // music channel volume 0..1
    float m_EffectVolume = 1.0f;                        // interface channel volume 0..1
    float m_StoryEffectVolume = 1.0f;                   // story channel volume 0..1
    float m_BGMPitch = 1.0f;                            // music pitch (kept only)
    float m_EffectPitch = 1.0f;                         // interface pitch (kept only)
    float m_StoryEffectPitch = 1.0f;                    // story pitch (kept only)
    bool m_BGMLoop = true;                              // the music loops
    bool m_Initialized = false;                         // Initialization ran
    int m_FocusListener = 0;                            // id of the focus subscription; 0 when none
};

}  // namespace Quillmoth
