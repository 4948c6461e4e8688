// audio.h: the audio output: clips decoded from bytes and three kinds of channel.
//
//  - music: one looping (or once-through) stream; it can pause, resume, and report and restore its
//    playback position in seconds, so the music goes on where it was after a focus change
//  - effect: short interface sounds played as one-shots on free mixer channels, so they overlap; one
//    volume for all of them
//  - story: one dedicated channel; a new clip cuts the one that sounds
//
// Clips are decoded from bytes in memory (OGG or WAV). A music clip streams from its bytes and
// keeps them alive as long as the clip exists; an effect clip is decoded in full when loaded.
//
// The real output is the installed audio backend: SDL2_mixer (sdl/SdlAudio.h), installed at the
// program's start-up. When no audio device opens (a machine without a sound card) it falls back,
// with one warning per process, to the silent RecordingAudioDevice below, so everything above it
// keeps its state and behaviour without sound; without a backend the output is that silent device.
// Tests install a RecordingAudioDevice through SetAudioDeviceFactory to see what was played.
// Thread rule: main thread only. (SDL's mixer thread never calls back into this code.)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace Quillmoth {

enum class AudioClipKind { Music, Effect };
enum class AudioChannel { Music = 0, Effect = 1, Story = 2 };

// A decoded (or streamable) sound. Backends derive from it.
class AudioClip {
public:
    virtual ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return m_Name; }
    AudioClipKind Kind() const { return m_Kind; }
    // Bytes of decoded sound the backend holds for this clip, and for every clip alive.
    size_t DecodedBytes() const { return m_DecodedBytes; }
    static size_t DecodedBytesOfAll();

protected:
    AudioClip(std::string name, AudioClipKind kind) : m_Name(std::move(name)), m_Kind(kind) {}
    // Called once by a backend whose clip holds decoded samples outside the C++ heap.
    void SetDecodedBytes(size_t bytes);

private:
    std::string m_Name;         // the name it was loaded under (the sound's key)
    AudioClipKind m_Kind;       // streamed music or a decoded effect
    size_t m_DecodedBytes = 0;  // decoded samples held by the backend
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Whether real sound comes out (false for the silent fallback and the recording device).
    virtual bool IsOpen() const = 0;
    // A clip from bytes (OGG or WAV); none, with a warning naming `name`, when they do not decode.
    virtual AudioClipPtr LoadClip(const std::string& name, std::shared_ptr<const ByteBuffer> bytes,
                                  AudioClipKind kind) = 0;

    // ---- music
    // Starts `clip` (replacing the music that plays) at `startSeconds`, looping or once through.
    virtual void PlayMusic(const AudioClipPtr& clip, bool loop, double startSeconds) = 0;
    // Changes looping of the music that plays (it goes on from where it is).
    virtual void SetMusicLooping(bool loop) = 0;
    // Playback position of the current music in seconds (0 when none); kept while paused.
    virtual double MusicPosition() const = 0;
    virtual void SetMusicPosition(double seconds) = 0;

    // ---- effects
    // A one-shot on a free interface channel (the oldest one is cut when all are busy).
    virtual void PlayEffect(const AudioClipPtr& clip) = 0;
    // The story channel plays `clip`, cutting what it played.
    virtual void PlayStory(const AudioClipPtr& clip) = 0;

    // ---- every channel
    virtual void Stop(AudioChannel channel) = 0;
    virtual void Pause(AudioChannel channel) = 0;
    virtual void Resume(AudioChannel channel) = 0;
    // Whether the channel sounds now (false while paused or stopped).
    virtual bool IsPlaying(AudioChannel channel) const = 0;
    virtual bool IsPaused(AudioChannel channel) const = 0;
    // 0 (silent) to 1 (full); values outside are clamped.
    virtual void SetVolume(AudioChannel channel, float volume) = 0;
    // Resets the output with its current configuration: afterwards nothing sounds and nothing
    // stays paused (the music forgets its clip).
    virtual void Reset() = 0;
};

// ==== the device in use ===========================================================================

using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

// A new audio output from the installed factory; without one, from the audio backend; without a
// backend, a silent recording device.
std::unique_ptr<AudioDevice> OpenAudioDevice();
// Installs the factory OpenAudioDevice uses (tests: a recording device); an empty one restores
// the audio backend. Returns the one installed before.
AudioDeviceFactory SetAudioDeviceFactory(AudioDeviceFactory factory);
// Installs the audio backend: the real output of a platform implementation.
void SetAudioBackend(AudioDeviceFactory backend);

// ==== the recording device ========================================================================

// One call made to a RecordingAudioDevice.
struct AudioEvent {
    std::string what;  // "load", "load.failed", "music.play", "music.loop", "music.seek", "effect.play",
                       // "story.play", "<channel>.stop", ".pause", ".resume", ".volume", "reset"
    std::string clip;  // the clip's name, "" when the call has none
    double value = 0;  // the volume, position, start time or loop flag of the call
};

// An output without sound that keeps the state a real one would: which clip each channel plays,
// paused or not, the volumes, the music position (moved only by seeks, plays and AdvanceMusic),
// and, when the journal is on, every call in order. A clip "decodes" when its bytes begin like a
// RIFF/WAVE or an Ogg file. The silent fallback of the SDL mixer is one with the journal off.
class RecordingAudioDevice final : public AudioDevice {
public:
    explicit RecordingAudioDevice(bool journal = true) : m_JournalOn(journal) {}

    bool IsOpen() const override { return false; }
    AudioClipPtr LoadClip(const std::string& name, std::shared_ptr<const ByteBuffer> bytes,
                          AudioClipKind kind) override;
    void PlayMusic(const AudioClipPtr& clip, bool loop, double startSeconds) override;
    void SetMusicLooping(bool loop) override;
    double MusicPosition() const override { return m_MusicPosition; }
    void SetMusicPosition(double seconds) override;
    void PlayEffect(const AudioClipPtr& clip) override;
    void PlayStory(const AudioClipPtr& clip) override;
    void Stop(AudioChannel channel) override;
    void Pause(AudioChannel channel) override;
    void Resume(AudioChannel channel) override;
    bool IsPlaying(AudioChannel channel) const override;
    bool IsPaused(AudioChannel channel) const override;
    void SetVolume(AudioChannel channel, float volume) override;
    void Reset() override;

    // ---- what a test looks at
    // Pretends the music played on for `seconds` (only while it sounds).
    void AdvanceMusic(double seconds);
    // Ends the one-shots and the story clip, as if they had played out.
    void FinishEffects();
    float Volume(AudioChannel channel) const { return m_Volume[Index(channel)]; }
    bool MusicLooping() const { return m_MusicLoop; }
    // The clip the music or story channel holds; none when stopped.
    const AudioClipPtr& Current(AudioChannel channel) const { return m_Clip[Index(channel)]; }
    const std::vector<AudioEvent>& Journal() const { return m_Journal; }
    // How many journal entries have this `what` (and this clip, unless `clip` is empty).
    int Count(const std::string& what, const std::string& clip = {}) const;
    void ClearJournal() { m_Journal.clear(); }

private:
    static size_t Index(AudioChannel c) { return static_cast<size_t>(c); }
    static const char* ChannelName(AudioChannel c);
    void Note(std::string what, const std::string& clip = {}, double value = 0);

    bool m_JournalOn;                           // calls are written to m_Journal
    std::vector<AudioEvent> m_Journal;          // every call, in order
    AudioClipPtr m_Clip[3];                     // what music and story hold; the last one-shot for effects
    bool m_Playing[3] = {false, false, false};  // the channel sounds (or would, unpaused)
    bool m_Paused[3] = {false, false, false};   // the channel is paused
    float m_Volume[3] = {1.0f, 1.0f, 1.0f};     // channel volumes 0..1
    bool m_MusicLoop = true;                    // the music loops
    double m_MusicPosition = 0;                 // seconds into the music
};

}  // namespace Quillmoth
