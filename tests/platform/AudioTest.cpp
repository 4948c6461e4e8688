// The SDL mixer behind audio.h, on SDL's dummy audio driver: decoding from bytes, the music's
// position across a pause, the story channel, and the silent fallback when no device opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "SoundFiles.h"
#include "TestSupport.h"
#include "platform/audio.h"
#include "platform/sdl/SdlAudio.h"

using namespace Quillmoth;

namespace {

// Opens one mixer per test on the dummy driver. The driver variable is a member, so it is set
// before SetUp opens the device and put back only after TearDown has closed it.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folder.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("qm-audio-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        m_Device = OpenSdlAudioDevice();
        ASSERT_TRUE(m_Device->IsOpen()) << "the dummy driver always opens";
    }
    void TearDown() override {
        // The device goes first, while the folder and the driver setting are still there.
        m_Device.reset();
        std::filesystem::remove_all(m_Folder);
    }
    // Wraps the bytes in shared ownership. The tests keep no copy of the pointer, so a clip that
    // needs its data later has to hold on to it.
    static std::shared_ptr<const ByteBuffer> Bytes(std::vector<uint8_t> b) {
        return std::make_shared<const ByteBuffer>(std::move(b));
    }

    Testing::ScopedEnv m_Driver{"SDL_AUDIODRIVER", "dummy"};  // no sound card needed
    std::filesystem::path m_Folder;                           // this test's files
    std::unique_ptr<AudioDevice> m_Device;                    // the mixer under test
};

TEST_F(SdlAudioTest, WavDecodesAsEffectAndAsMusicAndGarbageDoesNot) {
    Testing::LogCapture log;
    EXPECT_NE(m_Device->LoadClip("tone", Bytes(Testing::MakeWav(0.5)), AudioClipKind::Effect), nullptr);
    EXPECT_NE(m_Device->LoadClip("tone", Bytes(Testing::MakeWav(0.5)), AudioClipKind::Music), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // 400 equal bytes carry no WAV or OGG header, so both ways of loading must fail. With the null
    // buffer that makes three refusals, each worth one warning.
    const std::vector<uint8_t> garbage(400, 0x5a);
    EXPECT_EQ(m_Device->LoadClip("noise", Bytes(garbage), AudioClipKind::Effect), nullptr);
    EXPECT_EQ(m_Device->LoadClip("noise", Bytes(garbage), AudioClipKind::Music), nullptr);
    EXPECT_EQ(m_Device->LoadClip("none", nullptr, AudioClipKind::Music), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.AnyWarningContains("\"noise\""));
}

TEST_F(SdlAudioTest, MusicStreamsFromBytesItKeepsAndHoldsItsPositionWhilePaused) {
    // The caller's buffer goes away at once: the clip must keep it (a use-after-free otherwise).
    AudioClipPtr music = m_Device->LoadClip("long", Bytes(Testing::MakeWav(30.0)), AudioClipKind::Music);
    ASSERT_NE(music, nullptr);
    m_Device->PlayMusic(music, true, 12.0);
    EXPECT_TRUE(m_Device->IsPlaying(AudioChannel::Music));
    // Paused before the position is read, because a running stream moves on between two reads and
    // could not be compared exactly.
    m_Device->Pause(AudioChannel::Music);
    EXPECT_TRUE(m_Device->IsPaused(AudioChannel::Music));
    EXPECT_FALSE(m_Device->IsPlaying(AudioChannel::Music));
    const double paused = m_Device->MusicPosition();
    // The music loops, so the upper bound of 30 shows that the position is counted within the
    // clip.
    EXPECT_GE(paused, 12.0) << "started at the position asked for";
    EXPECT_LT(paused, 30.0);
    EXPECT_DOUBLE_EQ(m_Device->MusicPosition(), paused) << "a paused stream does not move";
    m_Device->Resume(AudioChannel::Music);
    EXPECT_TRUE(m_Device->IsPlaying(AudioChannel::Music));
    EXPECT_GE(m_Device->MusicPosition(), paused);
    m_Device->SetMusicLooping(false);  // starts again where it is, with the new loop count
    EXPECT_TRUE(m_Device->IsPlaying(AudioChannel::Music));
    // The restart that comes with a new loop count must not fall back to the beginning or to the
    // first offset of 12.
    EXPECT_GE(m_Device->MusicPosition(), paused);
    m_Device->Stop(AudioChannel::Music);
    EXPECT_FALSE(m_Device->IsPlaying(AudioChannel::Music));
    EXPECT_DOUBLE_EQ(m_Device->MusicPosition(), 0.0);
}

TEST_F(SdlAudioTest, ResetLeavesNothingSoundingOrPaused) {
    // At thirty seconds neither clip can end by itself during the test, so silence afterwards is
    // the work of Reset.
    AudioClipPtr music = m_Device->LoadClip("m", Bytes(Testing::MakeWav(30.0)), AudioClipKind::Music);
    AudioClipPtr effect = m_Device->LoadClip("e", Bytes(Testing::MakeWav(30.0)), AudioClipKind::Effect);
    ASSERT_TRUE(music && effect);
    m_Device->PlayMusic(music, true, 0.0);
    // Leaves the music paused while the other two channels play, so Reset has to clear both
    // conditions.
    m_Device->Pause(AudioChannel::Music);
    m_Device->PlayEffect(effect);
    m_Device->PlayStory(effect);
    EXPECT_TRUE(m_Device->IsPlaying(AudioChannel::Effect));
    EXPECT_TRUE(m_Device->IsPlaying(AudioChannel::Story));
    m_Device->Reset();
    for (AudioChannel c : {AudioChannel::Music, AudioChannel::Effect, AudioChannel::Story}) {
        EXPECT_FALSE(m_Device->IsPlaying(c));
        EXPECT_FALSE(m_Device->IsPaused(c));
    }
}

TEST_F(SdlAudioTest, InterfaceSoundsNeverTakeTheStoryChannel) {
    AudioClipPtr effect = m_Device->LoadClip("e", Bytes(Testing::MakeWav(30.0)), AudioClipKind::Effect);
    ASSERT_NE(effect, nullptr);
    // The repeated plays use up the effect channels. If the mixer then fell back on any free
    // channel, it would take the one kept for the story.
    for (int i = 0; i < 40; ++i)
        m_Device->PlayEffect(effect);  // more than there are channels
    EXPECT_FALSE(m_Device->IsPlaying(AudioChannel::Story));
    m_Device->PlayStory(effect);
    m_Device->Stop(AudioChannel::Effect);
    EXPECT_FALSE(m_Device->IsPlaying(AudioChannel::Effect));
    EXPECT_TRUE(m_Device->IsPlaying(AudioChannel::Story)) << "stopping interface sounds leaves the story";
}

TEST_F(SdlAudioTest, OggMusicDecodesAndSeeks) {
    auto ogg = Testing::MakeOggWithFfmpeg(m_Folder, 6.0);
    // A missing encoder skips the test instead of failing it, since the tool belongs to the
    // machine and not to the code under test.
    if (!ogg) GTEST_SKIP() << "no OGG encoder (ffmpeg with libvorbis) on this machine";
    AudioClipPtr music = m_Device->LoadClip("ogg", Bytes(*ogg), AudioClipKind::Music);
    ASSERT_NE(music, nullptr);
    // Starting at second 4 of 6 shows a real seek: a decoder that ignored the offset would report
    // a position near 0.
    m_Device->PlayMusic(music, true, 4.0);
    m_Device->Pause(AudioChannel::Music);
    EXPECT_GE(m_Device->MusicPosition(), 4.0);
    EXPECT_LT(m_Device->MusicPosition(), 6.0);
    EXPECT_NE(m_Device->LoadClip("ogg", Bytes(*ogg), AudioClipKind::Effect), nullptr) << "an OGG effect too";
}

// Doesn't use the fixture, which would select the dummy driver and open a working device.
TEST(SdlAudioFallbackTest, WithoutADeviceTheOutputIsSilentButKeepsItsState) {
    Testing::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Testing::LogCapture log;
    std::unique_ptr<AudioDevice> first = OpenSdlAudioDevice();
    std::unique_ptr<AudioDevice> second = OpenSdlAudioDevice();
    EXPECT_FALSE(first->IsOpen());
    // At most one and not exactly one: an earlier test in the same process may already have used
    // up the warning.
    EXPECT_LE(log.Count(LogLevel::Warning), 1) << "one warning per process at most";
    const int warnings = log.Count(LogLevel::Warning);
    AudioClipPtr clip = first->LoadClip("tone", std::make_shared<const ByteBuffer>(Testing::MakeWav(0.2)),
                                        AudioClipKind::Music);
    // Loading still gives a clip without a device, so callers need no special path for silence.
    ASSERT_NE(clip, nullptr);
    first->PlayMusic(clip, true, 3.0);
    EXPECT_TRUE(first->IsPlaying(AudioChannel::Music));
    // The silent output reports the start position exactly as given, so code that saves and
    // restores the music's place keeps working.
    EXPECT_DOUBLE_EQ(first->MusicPosition(), 3.0);
    EXPECT_EQ(log.Count(LogLevel::Warning), warnings);
}

}  // namespace
