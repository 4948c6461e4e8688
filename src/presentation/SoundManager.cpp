/*
 * Loads, caches and plays sounds on the music, interface and story channels of one audio device. A
 * call with a key goes through Cached to a bundle or built-in loader, and the resulting clip goes
 * to the overload that plays it; a failed load arrives there as null and is ignored. Both effect
 * channels share one cache, while music has its own. Paths are built from the root paths at load
 * time, so SetRootPaths belongs before the first sound. The held music clip decides what can be
 * resumed, and what starts again when the application regains focus.
 */
#include "presentation/SoundManager.h"

#include "app/AssetBundleSetting.h"

#include <algorithm>

#include "app/AssetBundleSetting.h"
#include "app/GameManager.h"
#include "app/ResourceManager.h"
#include "platform/SDebug.h"

namespace Quillmoth {

namespace {
// CurrentBGM and CurrentStoryEffect return references, so their empty answer needs an object that
// outlives the call.
const std::string kNone;  // the name of no clip

// Built-in sounds: any of the sound extensions, the kind's usual one first.
const std::vector<std::string>& ResourceExtensions(AudioClipKind kind) {
    // Static, so the returned reference stays valid and the lists are built once.
    static const std::vector<std::string> music{".ogg", ".wav", ""};
    static const std::vector<std::string> effect{".wav", ".ogg", ""};
    return kind == AudioClipKind::Music ? music : effect;
}
}  // namespace

// ==== set-up =======================================================================================

void SoundManager::SetAudioSourceTags(Enum bgm, Enum effect, Enum storyEffect) {
    m_AudioSourceForBGM = bgm.Name();
    m_AudioSourceForEffect = effect.Name();
    m_AudioSourceForStoryEffect = storyEffect.Name();
}

void SoundManager::SetRootPaths(const std::string& bgmRoot, const std::string& sfxRoot) {
    m_BGMRootPath = bgmRoot;
    m_EffectRootPath = sfxRoot;
}

void SoundManager::Initialization() {
    // Zero means not subscribed; the test keeps a second call from adding a second listener, which
    // would handle each focus change twice.
    if (m_FocusListener == 0) {
        Ref<SoundManager> self(this);
        m_FocusListener = GameManager::OnApplicationFocusEvent.Add([self](bool hasFocus) {
            // The listener goes through the Ref and checks it on each event, so it does nothing
            // once the manager can no longer be reached.
            if (SoundManager* s = self.Get()) s->OnFocus(hasFocus);
        });
    }
    m_Initialized = true;
    // Opens the device now rather than at the first sound.
    Device();
}

// Opens the device on first use and hands it the three stored volumes, so it starts at the
// manager's levels. Methods that must not open a device just to ask or stop test m_Device instead.
AudioDevice& SoundManager::Device() {
    if (!m_Device) {
        m_Device = OpenAudioDevice();
        m_Device->SetVolume(AudioChannel::Music, m_BGMChannelVolume);
        m_Device->SetVolume(AudioChannel::Effect, m_EffectVolume);
        m_Device->SetVolume(AudioChannel::Story, m_StoryEffectVolume);
    }
    return *m_Device;
}

void SoundManager::SetSFXVolume(float volume) {
    SetEffectVolume(volume);
    SetStoryEffectVolume(volume);
}

// ==== loading ======================================================================================

template <class Load>
AudioClipPtr SoundManager::Cached(std::map<std::string, AudioClipPtr>& cache, const std::string& key,
                                  Load&& load) {
    // The loader runs only when the key is not in the map. Its result is stored even when null, so
    // a missing sound is searched for and warned about once, until the cache is emptied.
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    AudioClipPtr clip = load();
    cache.emplace(key, clip);
    return clip;
}

AudioClipPtr SoundManager::LoadBundleClip(const std::string& bundleName, const std::string& key,
                                          const std::string& path, const std::string& extension,
                                          AudioClipKind kind) {
    auto bytes = ResourceManager::Instance()->LoadBundle(bundleName, path, extension);
    // Without downloaded bundles (the local setting: desktop builds and the prologue before sign-in)
    // the game's own sounds come from the built-in resources at the same path.
    if (!bytes && AssetBundleSetting::Current().m_BundleType != kBUNDLE_TYPE::Server) {
        // Offers the one extension asked for, unlike LoadResourceClip, which passes the whole list
        // for the kind.
        bytes = ResourceManager::Instance()->LoadResourceBytes(path, {extension});
    }
    if (!bytes) {
        SDebug::LogWarning("sound \"" + path + extension + "\" is not in the bundle \"" + bundleName +
                           "\"; it stays silent");
        return nullptr;
    }
    // The clip is loaded under the short key, not the path, because CheckPlayBGM compares the
    // current clip's name with a key that has no root path.
    return Device().LoadClip(key, std::move(bytes), kind);
}

// The key and the path are separate because music and interface sounds put a root path before the
// key, while story effects use the key itself as the path.
AudioClipPtr SoundManager::LoadResourceClip(const std::string& key, const std::string& path,
                                            AudioClipKind kind) {
    auto bytes = ResourceManager::Instance()->LoadResourceBytes(path, ResourceExtensions(kind));
    if (!bytes) {
        SDebug::LogWarning("sound \"" + path + "\" is not in the built-in resources; it stays silent");
        return nullptr;
    }
    return Device().LoadClip(key, std::move(bytes), kind);
}

// Strips the music root path from a key that already carries it. With the root "Music/", both
// "Music/title" and "title" give "title", so they share one cache entry and PlayBGM does not add
// the root twice. A key equal to the root alone is left as it is, so the result is never empty for
// a key that is not.
std::string SoundManager::BuiltInMusicKey(const std::string& key) const {
    if (!m_BGMRootPath.empty() && key.size() > m_BGMRootPath.size() && key.starts_with(m_BGMRootPath)) {
        return key.substr(m_BGMRootPath.size());
    }
    return key;
}

// ==== music ========================================================================================

void SoundManager::PlayBGM(Enum bundle, const std::string& key) {
    PlayBGM(std::string(bundle.Name()), key);
}

// The bundle is read only when the key is not cached yet.
void SoundManager::PlayBGM(const std::string& bundle, const std::string& key) {
    if (key.empty()) return;
    PlayBGM(Cached(m_DicOfBGM, key, [&] {
        return LoadBundleClip(bundle, key, m_BGMRootPath + key, ".ogg", AudioClipKind::Music);
    }));
}

void SoundManager::PlayBGM(const std::string& rawKey) {
    if (rawKey.empty()) return;
    const std::string key = BuiltInMusicKey(rawKey);
    PlayBGM(Cached(m_DicOfBGM, key,
                   [&] { return LoadResourceClip(key, m_BGMRootPath + key, AudioClipKind::Music); }));
}

// Starts the clip from the beginning, even when it is the one already playing; CheckPlayBGM is the
// way to avoid that. A null clip leaves the current music alone.
void SoundManager::PlayBGM(const AudioClipPtr& clip) {
    if (!clip) return;
    AudioDevice& d = Device();
    if (m_BGMClip) d.Stop(AudioChannel::Music);
    m_BGMClip = clip;
    d.PlayMusic(clip, m_BGMLoop, 0.0);
}

// Continues paused music where it stopped, and otherwise starts the held clip from the beginning.
// After StopBGM no clip is held, so this does nothing.
void SoundManager::PlayBGM() {
    if (!m_BGMClip) return;
    AudioDevice& d = Device();
    if (d.IsPaused(AudioChannel::Music))
        d.Resume(AudioChannel::Music);
    else
        d.PlayMusic(m_BGMClip, m_BGMLoop, 0.0);
}

void SoundManager::PauseBGM() {
    // The clip stays held, which lets PlayBGM() resume it and OnFocus start it again.
    if (m_BGMClip) Device().Pause(AudioChannel::Music);
}

void SoundManager::StopBGM() {
    // Also while paused: a paused clip that was stopped must not come back at the next focus change.
    if (!m_BGMClip) return;
    Device().Stop(AudioChannel::Music);
    m_BGMClip.reset();
}

void SoundManager::CheckPlayBGM(const std::string& key) {
    // The key is reduced first because the current clip's name has no root path; comparing
    // "Music/title" with "title" would restart the music on each call.
    if (!IsPlayingBGM() || CurrentBGM() != BuiltInMusicKey(key)) PlayBGM(key);
}

void SoundManager::CheckPlayBGM(Enum bundle, const std::string& name) {
    // Compares the name as given, since the bundle overload of PlayBGM does not strip the root
    // path either.
    if (!IsPlayingBGM() || CurrentBGM() != name) PlayBGM(bundle, name);
}

void SoundManager::SetBGMVolume(float volume) {
    m_BGMVolume = Clamp01(volume);
    SetBGMChannelVolume(m_BGMVolume);
}

void SoundManager::SetBGMChannelVolume(float volume) {
    m_BGMChannelVolume = Clamp01(volume);
    Device().SetVolume(AudioChannel::Music, m_BGMChannelVolume);
}

void SoundManager::SetBGMLoopChange() {
    // The flag is kept for later starts as well; the device call changes the music that is playing
    // now.
    m_BGMLoop = !m_BGMLoop;
    Device().SetMusicLooping(m_BGMLoop);
}

const std::string& SoundManager::CurrentBGM() const {
    return m_BGMClip ? m_BGMClip->Name() : kNone;
}

bool SoundManager::IsPlayingBGM() const {
    // Tests m_Device directly, so asking does not open a device; without one nothing can be
    // playing.
    return m_Device && m_BGMClip && m_Device->IsPlaying(AudioChannel::Music);
}

// ==== interface sounds =============================================================================

void SoundManager::PlayEffect(Enum bundle, const std::string& key, float volume) {
    PlayEffect(std::string(bundle.Name()), key, volume);
}

void SoundManager::PlayEffect(const std::string& bundle, const std::string& key, float volume) {
    if (key.empty()) return;
    PlayEffect(Cached(m_DicOfEffect, key,
                      [&] {
                          return LoadBundleClip(bundle, key, m_EffectRootPath + key, ".wav",
                                                AudioClipKind::Effect);
                      }),
               volume);
}

void SoundManager::PlayEffect(const std::string& key, float volume) {
    if (key.empty()) return;
    PlayEffect(Cached(m_DicOfEffect, key,
                      [&] { return LoadResourceClip(key, m_EffectRootPath + key, AudioClipKind::Effect); }),
               volume);
}

void SoundManager::PlayEffect(const AudioClipPtr& clip, float volume) {
    // Tested before the volume argument is applied, so a muted channel stays muted even when the
    // call names a volume.
    if (!clip || m_EffectVolume <= 0.0f) return;
    // A volume of 1 means the channel's current level is kept. Other values go through
    // SetEffectVolume, so they remain in force for later interface sounds too.
    if (volume != 1.0f) SetEffectVolume(volume);
    m_EffectClip = clip;
    Device().PlayEffect(clip);
}

void SoundManager::StopEffect() {
    Device().Stop(AudioChannel::Effect);
}

// If nothing is sounding, the held clip is dropped instead, so a later ResumeEffect has nothing to
// resume.
void SoundManager::PauseEffect() {
    AudioDevice& d = Device();
    if (d.IsPlaying(AudioChannel::Effect))
        d.Pause(AudioChannel::Effect);
    else
        m_EffectClip.reset();
}

void SoundManager::ResumeEffect() {
    if (m_EffectClip) Device().Resume(AudioChannel::Effect);
}

void SoundManager::SetEffectVolume(float volume) {
    m_EffectVolume = Clamp01(volume);
    Device().SetVolume(AudioChannel::Effect, m_EffectVolume);
}

// ==== story effects ================================================================================

void SoundManager::PlayStoryEffect(Enum bundle, const std::string& key, float volume) {
    // Shares the effect cache with PlayEffect, so a sound loaded for one channel is not loaded
    // again for the other.
    if (key.empty()) return;
    const std::string bundleName(bundle.Name());
    PlayStoryEffect(Cached(m_DicOfEffect, key,
                           [&] {
                               return LoadBundleClip(bundleName, key, m_EffectRootPath + key, ".wav",
                                                     AudioClipKind::Effect);
                           }),
                    volume);
}

// Here the key is the full resource path: m_EffectRootPath is not put before it, unlike in
// PlayEffect.
void SoundManager::PlayStoryEffect(const std::string& key, float volume) {
    if (key.empty()) return;
    PlayStoryEffect(
        Cached(m_DicOfEffect, key, [&] { return LoadResourceClip(key, key, AudioClipKind::Effect); }),
        volume);
}

void SoundManager::PlayStoryEffect(const AudioClipPtr& clip, float volume) {
    // Follows the rules of PlayEffect, but with the story channel's own volume: zero plays
    // nothing, and 1 keeps the current level.
    if (!clip || m_StoryEffectVolume <= 0.0f) return;
    if (volume != 1.0f) SetStoryEffectVolume(volume);
    m_StoryEffectClip = clip;
    Device().PlayStory(clip);
}

void SoundManager::StopStoryEffect() {
    // Tests m_Device so that stopping does not open a device. The clip is dropped either way, and
    // CurrentStoryEffect then names none.
    if (m_Device) m_Device->Stop(AudioChannel::Story);
    m_StoryEffectClip.reset();
}

void SoundManager::SetStoryEffectVolume(float volume) {
    m_StoryEffectVolume = Clamp01(volume);
    Device().SetVolume(AudioChannel::Story, m_StoryEffectVolume);
}

const std::string& SoundManager::CurrentStoryEffect() const {
    return m_StoryEffectClip ? m_StoryEffectClip->Name() : kNone;
}

// ==== caches, focus and life =======================================================================

void SoundManager::ResetPitch() {
    m_BGMPitch = 1.0f;
    m_EffectPitch = 1.0f;
    m_StoryEffectPitch = 1.0f;
}

// After this, the next request for a key loads it afresh, including one whose earlier load failed.
void SoundManager::Clear() {
    StopBGM();
    StopEffect();
    m_EffectClip.reset();
    m_DicOfBGM.clear();
    m_DicOfEffect.clear();
}

void SoundManager::OnFocus(bool hasFocus) {
    if (!hasFocus) {
        PauseBGM();
        return;
    }
    AudioDevice& d = Device();
    // Read before Reset and Stop, so that the music can go on from the place it had reached.
    const double position = d.MusicPosition();
    d.Reset();
    d.Stop(AudioChannel::Music);
    d.Stop(AudioChannel::Effect);
    // Story effects are not started again after a focus change, so the clip is forgotten and
    // CurrentStoryEffect no longer names it.
    m_StoryEffectClip.reset();
    // Music dropped by StopBGM stays silent, because no clip is held then.
    if (m_BGMClip) d.PlayMusic(m_BGMClip, m_BGMLoop, position);
}

// Runs from both DisposeObject and OnDestroy; the zero test makes the second call harmless.
// Zeroing the handle also lets a later Initialization subscribe again.
void SoundManager::Unsubscribe() {
    if (m_FocusListener == 0) return;
    GameManager::OnApplicationFocusEvent.Remove(m_FocusListener);
    m_FocusListener = 0;
}

void SoundManager::DisposeObject() {
    m_DicOfBGM.clear();
    m_DicOfEffect.clear();
    Unsubscribe();
    // The base class comes last, once the caches are empty and the focus event no longer refers to
    // this object.
    SingletonGameObject<SoundManager>::DisposeObject();
}

void SoundManager::OnDestroy() {
    Unsubscribe();
}

}  // namespace Quillmoth
