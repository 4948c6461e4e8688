/*
 * Chooses the audio output and supplies a silent one that behaves like a player on paper.
 * OpenAudioDevice tries the installed factory, then the backend, and ends with a
 * RecordingAudioDevice whose journal is off. That device keeps clip, playing, paused and volume
 * values in arrays indexed by channel, and its calls change those values and then write a journal
 * entry. Separately, the clips alive share one running total of decoded bytes, which each clip
 * adjusts when its size is set and when it is destroyed.
 */
#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/log.h"

namespace Quillmoth {

namespace {

// The static inside the function is built on first use, so a factory can be installed even while
// other globals are still being initialised. The reference lets the setters replace it in place.
AudioDeviceFactory& InstalledFactory() {
    static AudioDeviceFactory factory;  // empty: the backend
    return factory;
}

AudioDeviceFactory& InstalledBackend() {
    static AudioDeviceFactory backend;  // empty: silence
    return backend;
}

// A clip of the recording device: only its name and kind.
class RecordedClip final : public AudioClip {
public:
    RecordedClip(std::string name, AudioClipKind kind) : AudioClip(std::move(name), kind) {}
};

// Only the opening marks are checked, not the sound behind them. WAV needs "RIFF" at byte 0 and
// "WAVE" at byte 8, so at least 12 bytes; Ogg needs 4. The size test keeps memcmp inside a short
// buffer.
bool LooksLikeSound(const ByteBuffer& b) {
    auto starts = [&](size_t at, const char* magic) {
        const size_t n = std::strlen(magic);
        return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
    };
    return (starts(0, "RIFF") && starts(8, "WAVE")) || starts(0, "OggS");
}

}  // namespace

namespace {
std::atomic<size_t> g_DecodedBytes{0};  // DecodedBytes() of every clip alive
}

// Takes this clip's share out of the total; a clip that never set a size subtracts 0.
AudioClip::~AudioClip() {
    g_DecodedBytes.fetch_sub(m_DecodedBytes, std::memory_order_relaxed);
}

// The old figure is removed before the new one is added, so setting 1000 and later 400 leaves 400
// in the total, not 1400.
void AudioClip::SetDecodedBytes(size_t bytes) {
    g_DecodedBytes.fetch_sub(m_DecodedBytes, std::memory_order_relaxed);
    m_DecodedBytes = bytes;
    g_DecodedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

size_t AudioClip::DecodedBytesOfAll() {
    return g_DecodedBytes.load(std::memory_order_relaxed);
}

// An empty factory is skipped, since calling one would throw, and a factory that returns null
// falls through to the next choice. The caller therefore gets a device in every case.
std::unique_ptr<AudioDevice> OpenAudioDevice() {
    if (const AudioDeviceFactory& f = InstalledFactory()) {
        if (auto device = f()) return device;
    }
    if (const AudioDeviceFactory& b = InstalledBackend()) {
        if (auto device = b()) return device;
    }
    return std::make_unique<RecordingAudioDevice>(false);
}

void SetAudioBackend(AudioDeviceFactory backend) {
    InstalledBackend() = std::move(backend);
}

AudioDeviceFactory SetAudioDeviceFactory(AudioDeviceFactory factory) {
    // The old factory is moved out before the slot is overwritten, so a test can hand the returned
    // one back to restore the earlier state.
    AudioDeviceFactory old = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return old;
}

// ==== RecordingAudioDevice ========================================================================

const char* RecordingAudioDevice::ChannelName(AudioChannel c) {
    switch (c) {
        case AudioChannel::Music:
            return "music";
        case AudioChannel::Effect:
            return "effect";
        case AudioChannel::Story:
            return "story";
    }
    return "?";
}

void RecordingAudioDevice::Note(std::string what, const std::string& clip, double value) {
    if (m_JournalOn) m_Journal.push_back(AudioEvent{std::move(what), clip, value});
}

// The bytes are looked at here and not kept. The journal value tells the kinds apart: 1 for music,
// 0 for an effect.
AudioClipPtr RecordingAudioDevice::LoadClip(const std::string& name, std::shared_ptr<const ByteBuffer> bytes,
                                            AudioClipKind kind) {
    if (!bytes || !LooksLikeSound(*bytes)) {
        Note("load.failed", name);
        Log::Warning("audio: \"" + name + "\" is neither WAV nor OGG; it stays silent");
        return nullptr;
    }
    Note("load", name, kind == AudioClipKind::Music ? 1 : 0);
    return std::make_shared<RecordedClip>(name, kind);
}

void RecordingAudioDevice::PlayMusic(const AudioClipPtr& clip, bool loop, double startSeconds) {
    // A null clip, such as one from a failed load, leaves the music that plays untouched and
    // writes no entry.
    if (!clip) return;
    const size_t i = Index(AudioChannel::Music);
    m_Clip[i] = clip;
    m_Playing[i] = true;
    m_Paused[i] = false;
    m_MusicLoop = loop;
    m_MusicPosition = std::max(0.0, startSeconds);
    Note("music.play", clip->Name(), m_MusicPosition);
}

// Works without a clip as well, with an empty name in the journal; the next PlayMusic sets the
// flag anew.
void RecordingAudioDevice::SetMusicLooping(bool loop) {
    m_MusicLoop = loop;
    Note("music.loop", m_Clip[Index(AudioChannel::Music)] ? m_Clip[Index(AudioChannel::Music)]->Name() : "",
         loop ? 1 : 0);
}

void RecordingAudioDevice::SetMusicPosition(double seconds) {
    if (!m_Clip[Index(AudioChannel::Music)]) return;
    m_MusicPosition = std::max(0.0, seconds);
    Note("music.seek", m_Clip[Index(AudioChannel::Music)]->Name(), m_MusicPosition);
}

// Real one-shots overlap, but here one slot stands for them all and holds the latest. The journal
// value is the channel's volume at the moment of the call.
void RecordingAudioDevice::PlayEffect(const AudioClipPtr& clip) {
    if (!clip) return;
    const size_t i = Index(AudioChannel::Effect);
    m_Clip[i] = clip;
    m_Playing[i] = true;
    m_Paused[i] = false;
    Note("effect.play", clip->Name(), m_Volume[i]);
}

void RecordingAudioDevice::PlayStory(const AudioClipPtr& clip) {
    if (!clip) return;
    const size_t i = Index(AudioChannel::Story);
    m_Clip[i] = clip;
    m_Playing[i] = true;
    m_Paused[i] = false;
    Note("story.play", clip->Name(), m_Volume[i]);
}

void RecordingAudioDevice::Stop(AudioChannel channel) {
    const size_t i = Index(channel);
    // The name is copied before the clip is released, or the journal entry would lose it.
    const std::string name = m_Clip[i] ? m_Clip[i]->Name() : "";
    if (channel != AudioChannel::Effect) m_Clip[i].reset();
    m_Playing[i] = false;
    m_Paused[i] = false;
    if (channel == AudioChannel::Music) m_MusicPosition = 0;
    Note(std::string(ChannelName(channel)) + ".stop", name);
}

void RecordingAudioDevice::Pause(AudioChannel channel) {
    const size_t i = Index(channel);
    // A silent channel cannot become paused, though the call is still journalled.
    if (m_Playing[i]) m_Paused[i] = true;
    Note(std::string(ChannelName(channel)) + ".pause", m_Clip[i] ? m_Clip[i]->Name() : "");
}

void RecordingAudioDevice::Resume(AudioChannel channel) {
    const size_t i = Index(channel);
    // Clears the pause and nothing else, so a stopped channel stays stopped.
    m_Paused[i] = false;
    Note(std::string(ChannelName(channel)) + ".resume", m_Clip[i] ? m_Clip[i]->Name() : "");
}

bool RecordingAudioDevice::IsPlaying(AudioChannel channel) const {
    const size_t i = Index(channel);
    return m_Playing[i] && !m_Paused[i];
}

bool RecordingAudioDevice::IsPaused(AudioChannel channel) const {
    const size_t i = Index(channel);
    // Both flags are needed: FinishEffects ends playback without clearing the paused flag.
    return m_Playing[i] && m_Paused[i];
}

void RecordingAudioDevice::SetVolume(AudioChannel channel, float volume) {
    m_Volume[Index(channel)] = std::clamp(volume, 0.0f, 1.0f);
    // The journal gets the clamped value, so a request for 1.5 is recorded as 1.
    Note(std::string(ChannelName(channel)) + ".volume", "", m_Volume[Index(channel)]);
}

// Volumes, the loop flag, the last effect clip and the journal survive a reset.
void RecordingAudioDevice::Reset() {
    for (size_t i = 0; i < 3; ++i) {
        m_Playing[i] = false;
        m_Paused[i] = false;
    }
    m_Clip[Index(AudioChannel::Music)].reset();
    m_Clip[Index(AudioChannel::Story)].reset();
    m_MusicPosition = 0;
    Note("reset");
}

void RecordingAudioDevice::AdvanceMusic(double seconds) {
    // A negative step counts as 0. No clip length is known here, so the position neither wraps nor
    // stops at an end.
    if (IsPlaying(AudioChannel::Music)) m_MusicPosition += std::max(0.0, seconds);
}

// Writes no journal entry, because it stands for sounds running out and not for a call to the
// device.
void RecordingAudioDevice::FinishEffects() {
    m_Playing[Index(AudioChannel::Effect)] = false;
    m_Playing[Index(AudioChannel::Story)] = false;
    m_Clip[Index(AudioChannel::Story)].reset();
}

int RecordingAudioDevice::Count(const std::string& what, const std::string& clip) const {
    return static_cast<int>(std::count_if(m_Journal.begin(), m_Journal.end(), [&](const AudioEvent& e) {
        return e.what == what && (clip.empty() || e.clip == clip);
    }));
}

}  // namespace Quillmoth
