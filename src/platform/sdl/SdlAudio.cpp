// SdlAudio.cpp: the audio output on SDL2_mixer.
//
// Mixer layout: kChannels chunk channels; channel 0 is reserved for the story (a play on "any free
// channel" never takes it), channels 1 and up form the interface group, whose channels all carry the
// interface volume. Music is SDL_mixer's one music stream, streamed from the clip's bytes.
// The mixer is opened once per process while any device or clip uses it (one shared session), so a
// clip that outlives its device is still freed against an open mixer. When no device opens, that
// is said once and not tried again: every try costs SDL's device probing (and a wait for its
// hot-plug thread when the audio subsystem is shut), and the answer will not change.
// What ALSA prints on its own (a card that is not there) goes to the log at debug level.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#if defined(QM_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

#include "platform/log.h"
#include "platform/sdl/SdlAudio.h"

namespace Quillmoth {

namespace {

constexpr int kChannels = 16;      // chunk channels in all
constexpr int kStoryChannel = 0;   // the reserved story channel
constexpr int kEffectGroup = 1;    // tag of the interface channels
constexpr int kFrequency = 44100;  // output samples per second
constexpr int kChunkSize = 1024;   // samples per mixing buffer (about 23 ms)

int ToMixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

#if defined(QM_HAVE_ALSA)
void AlsaToLog(const char* file, int line, const char* function, int error, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Log::Debug(std::string("ALSA: ") + text + " (" + (function ? function : "?") + ", " +
               (file ? file : "?") + ":" + std::to_string(line) +
               (error ? std::string(", ") + snd_strerror(error) : std::string()) + ")");
}
#endif

// The opened SDL audio subsystem and mixer; closed when the last holder lets go.
class MixerSession {
public:
    // The open session, or a new one; none when no device opens.
    static std::shared_ptr<MixerSession> Acquire() {
        static std::weak_ptr<MixerSession> current;
        static bool unavailable = false;  // no device opened: not tried again
        if (auto s = current.lock()) return s;
        if (unavailable) return nullptr;
#if defined(QM_HAVE_ALSA)
        static std::once_flag alsa;
        std::call_once(alsa, [] { snd_lib_error_set_handler(&AlsaToLog); });
#endif
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            unavailable = true;
            WarnOnce(std::string("SDL audio: ") + SDL_GetError());
            return nullptr;
        }
        if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
            // The subsystem stays up (SDL_Quit shuts it at the end): shutting it now would wait for
            // its hot-plug thread during start-up.
            unavailable = true;
            WarnOnce(std::string("mixer: ") + Mix_GetError());
            return nullptr;
        }
        static std::once_flag decoders;
        std::call_once(decoders, [] {
            // Mix_Quit is never called: unloading decoders under a clip still alive would be unsafe.
            if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
                Log::Warning(std::string("audio: OGG decoding is not available: ") + Mix_GetError());
            }
        });
        Mix_AllocateChannels(kChannels);
        Mix_ReserveChannels(1);
        Mix_GroupChannels(1, kChannels - 1, kEffectGroup);
        auto s = std::shared_ptr<MixerSession>(new MixerSession());
        current = s;
        return s;
    }
    ~MixerSession() {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    MixerSession(const MixerSession&) = delete;
    MixerSession& operator=(const MixerSession&) = delete;

private:
    MixerSession() = default;
    static void WarnOnce(const std::string& why) {
        static bool warned = false;
        if (warned) return;
        warned = true;
        Log::Warning("audio: no audio device opens (" + why + "); the game plays without sound");
    }
};

class SdlClip final : public AudioClip {
public:
    SdlClip(std::string name, AudioClipKind kind, std::shared_ptr<MixerSession> session,
            std::shared_ptr<const ByteBuffer> bytes, Mix_Music* music, Mix_Chunk* chunk)
        : AudioClip(std::move(name), kind),
          m_Session(std::move(session)),
          m_Bytes(std::move(bytes)),
          m_Music(music),
          m_Chunk(chunk) {
        if (chunk) SetDecodedBytes(chunk->alen);
    }
    ~SdlClip() override {
        // Freeing halts whatever still plays it.
        if (m_Music) Mix_FreeMusic(m_Music);
        if (m_Chunk) Mix_FreeChunk(m_Chunk);
    }
    Mix_Music* Music() const { return m_Music; }
    Mix_Chunk* Chunk() const { return m_Chunk; }

private:
    std::shared_ptr<MixerSession> m_Session;    // keeps the mixer open while the clip exists
    std::shared_ptr<const ByteBuffer> m_Bytes;  // what the music streams from; none for an effect
    Mix_Music* m_Music;                         // the stream of a music clip, owned
    Mix_Chunk* m_Chunk;                         // the samples of an effect clip, owned
};

class SdlAudioDevice final : public AudioDevice {
public:
    explicit SdlAudioDevice(std::shared_ptr<MixerSession> session) : m_Session(std::move(session)) {}
    ~SdlAudioDevice() override {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }

    bool IsOpen() const override { return true; }

    AudioClipPtr LoadClip(const std::string& name, std::shared_ptr<const ByteBuffer> bytes,
                          AudioClipKind kind) override {
        if (!bytes || bytes->empty()) {
            Log::Warning("audio: \"" + name + "\" has no bytes; it stays silent");
            return nullptr;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        if (!rw) {
            Log::Warning("audio: cannot read \"" + name + "\": " + SDL_GetError());
            return nullptr;
        }
        if (kind == AudioClipKind::Music) {
            // The stream reads from the bytes while it plays; the clip keeps them.
            Mix_Music* music = Mix_LoadMUS_RW(rw, 1);
            if (!music) {
                Log::Warning("audio: cannot decode music \"" + name + "\": " + Mix_GetError());
                return nullptr;
            }
            return std::make_shared<SdlClip>(name, kind, m_Session, std::move(bytes), music, nullptr);
        }
        Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
        if (!chunk) {
            Log::Warning("audio: cannot decode sound \"" + name + "\": " + Mix_GetError());
            return nullptr;
        }
        return std::make_shared<SdlClip>(name, kind, m_Session, nullptr, nullptr, chunk);
    }

    // ---- music
    void PlayMusic(const AudioClipPtr& clip, bool loop, double startSeconds) override {
        auto* c = dynamic_cast<SdlClip*>(clip.get());
        if (!c || !c->Music()) return;
        m_MusicLoop = loop;
        StartMusic(c->Music(), std::max(0.0, startSeconds));
        m_Music = clip;  // after the start: the one it replaced may be freed now
    }
    void SetMusicLooping(bool loop) override {
        if (loop == m_MusicLoop) return;
        m_MusicLoop = loop;
        auto* c = dynamic_cast<SdlClip*>(m_Music.get());
        if (!c || !Mix_PlayingMusic()) return;
        // The loop count is fixed at the start: start again where it is, with the new count.
        const bool paused = Mix_PausedMusic() != 0;
        StartMusic(c->Music(), MusicPosition());
        if (paused) Mix_PauseMusic();
    }
    double MusicPosition() const override {
        auto* c = dynamic_cast<SdlClip*>(m_Music.get());
        if (!c || !Mix_PlayingMusic()) return 0.0;
        return std::max(0.0, Mix_GetMusicPosition(c->Music()));
    }
    void SetMusicPosition(double seconds) override {
        if (!m_Music || !Mix_PlayingMusic()) return;
        if (Mix_SetMusicPosition(std::max(0.0, seconds)) != 0) {
            Log::Warning("audio: cannot move the music \"" + m_Music->Name() + "\": " + Mix_GetError());
        }
    }

    // ---- effects
    void PlayEffect(const AudioClipPtr& clip) override {
        auto* c = dynamic_cast<SdlClip*>(clip.get());
        if (!c || !c->Chunk()) return;
        if (Mix_PlayChannel(-1, c->Chunk(), 0) >= 0) return;
        // Every interface channel is busy: the oldest sound makes room.
        const int oldest = Mix_GroupOldest(kEffectGroup);
        if (oldest < 0) return;
        Mix_HaltChannel(oldest);
        Mix_PlayChannel(oldest, c->Chunk(), 0);
    }
    void PlayStory(const AudioClipPtr& clip) override {
        auto* c = dynamic_cast<SdlClip*>(clip.get());
        if (!c || !c->Chunk()) return;
        Mix_HaltChannel(kStoryChannel);
        Mix_PlayChannel(kStoryChannel, c->Chunk(), 0);
        m_Story = clip;
    }

    // ---- every channel
    void Stop(AudioChannel channel) override {
        switch (channel) {
            case AudioChannel::Music:
                Mix_HaltMusic();
                m_Music.reset();
                break;
            case AudioChannel::Effect:
                Mix_HaltGroup(kEffectGroup);
                break;
            case AudioChannel::Story:
                Mix_HaltChannel(kStoryChannel);
                m_Story.reset();
                break;
        }
    }
    void Pause(AudioChannel channel) override {
        switch (channel) {
            case AudioChannel::Music:
                Mix_PauseMusic();
                break;
            case AudioChannel::Effect:
                for (int ch = 1; ch < kChannels; ++ch)
                    Mix_Pause(ch);
                break;
            case AudioChannel::Story:
                Mix_Pause(kStoryChannel);
                break;
        }
    }
    void Resume(AudioChannel channel) override {
        switch (channel) {
            case AudioChannel::Music:
                Mix_ResumeMusic();
                break;
            case AudioChannel::Effect:
                for (int ch = 1; ch < kChannels; ++ch)
                    Mix_Resume(ch);
                break;
            case AudioChannel::Story:
                Mix_Resume(kStoryChannel);
                break;
        }
    }
    bool IsPlaying(AudioChannel channel) const override {
        switch (channel) {
            case AudioChannel::Music:
                return m_Music && Mix_PlayingMusic() && !Mix_PausedMusic();
            case AudioChannel::Effect:
                for (int ch = 1; ch < kChannels; ++ch) {
                    if (Mix_Playing(ch) && !Mix_Paused(ch)) return true;
                }
                return false;
            case AudioChannel::Story:
                return Mix_Playing(kStoryChannel) && !Mix_Paused(kStoryChannel);
        }
        return false;
    }
    bool IsPaused(AudioChannel channel) const override {
        switch (channel) {
            case AudioChannel::Music:
                return m_Music && Mix_PlayingMusic() && Mix_PausedMusic();
            case AudioChannel::Effect:
                for (int ch = 1; ch < kChannels; ++ch) {
                    if (Mix_Playing(ch) && Mix_Paused(ch)) return true;
                }
                return false;
            case AudioChannel::Story:
                return Mix_Playing(kStoryChannel) && Mix_Paused(kStoryChannel);
        }
        return false;
    }
    void SetVolume(AudioChannel channel, float volume) override {
        const int v = ToMixVolume(volume);
        switch (channel) {
            case AudioChannel::Music:
                Mix_VolumeMusic(v);
                break;
            case AudioChannel::Effect:
                for (int ch = 1; ch < kChannels; ++ch)
                    Mix_Volume(ch, v);
                break;
            case AudioChannel::Story:
                Mix_Volume(kStoryChannel, v);
                break;
        }
    }
    void Reset() override {
        // SDL keeps its device across focus changes; resetting the output means that nothing sounds
        // and nothing stays paused.
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        Mix_ResumeMusic();
        Mix_Resume(-1);
        m_Music.reset();
        m_Story.reset();
    }

private:
    void StartMusic(Mix_Music* music, double startSeconds) {
        // Once through is 1 pass for SDL_mixer; -1 loops for as long as it plays.
        if (Mix_FadeInMusicPos(music, m_MusicLoop ? -1 : 1, 0, startSeconds) != 0) {
            Log::Warning(std::string("audio: cannot start the music: ") + Mix_GetError());
        }
    }

    std::shared_ptr<MixerSession> m_Session;  // the open mixer
    AudioClipPtr m_Music;                     // the music clip playing or paused; none when stopped
    AudioClipPtr m_Story;                     // the story clip last played
    bool m_MusicLoop = true;                  // the music loops
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice() {
    if (auto session = MixerSession::Acquire()) return std::make_unique<SdlAudioDevice>(std::move(session));
    return std::make_unique<RecordingAudioDevice>(false);
}

}  // namespace Quillmoth
