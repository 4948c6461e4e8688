// The sound manager over a recording audio output: the clip caches (shared by bundle and built-in
// loads, failures kept until Clear), muted channels, overlapping and replacing effects, music that
// is not restarted, the position kept across a focus change, and disposal.
#include <gtest/gtest.h>

#include <filesystem>

#include "../platform/SoundFiles.h"
#include "../platform/TestSupport.h"
#include "app/AssetBundleSetting.h"
#include "app/GameManager.h"
#include "content/BundleManager.h"
#include "platform/headless/HeadlessEngine.h"
#include "presentation/SoundManager.h"

using namespace Quillmoth;
using SFX = SoundManager::kSFX;
using BGM = SoundManager::kBGM;

namespace {

// Runs the sound manager against an output that records what it is asked to do, so that loads,
// plays and stops can be counted without hearing them. SetUp writes small sound files to a
// temporary folder, installs a factory for the recording device and starts an engine on that
// folder. Sound() then initializes the manager, which opens its output through the factory and so
// fills m_Device; Device() must not be used before that. Tests compare the device's journal and
// state with what the manager reports about itself, and often with the number of logged warnings.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep the folders of tests running side by side apart.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("qm-sound-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        // Built-in sounds: interface effects as WAV, music as (the start of) OGG files.
        Testing::WriteBytes(m_Folder / "Sounds/SFX/CONFIRM.wav", Testing::MakeWav(0.1));
        Testing::WriteBytes(m_Folder / "Sounds/SFX/CANCEL.wav", Testing::MakeWav(0.1));
        Testing::WriteBytes(m_Folder / "Sounds/BGM/LOBBY.ogg", OggLike());
        Testing::WriteBytes(m_Folder / "Sounds/BGM/INTRO.ogg", OggLike());
        Testing::WriteBytes(m_Folder / "Story/door.wav", Testing::MakeWav(0.1));
        Testing::WriteBytes(m_Folder / "Story/bell.wav", Testing::MakeWav(0.1));
        // The call returns the factory that was installed before, which TearDown puts back.
        m_OldFactory = SetAudioDeviceFactory([this] {
            auto device = std::make_unique<RecordingAudioDevice>();
            // The plain pointer is taken before ownership leaves with the return value. Each newly
            // opened device replaces it, and it does not keep the device alive.
            m_Device = device.get();
            return device;
        });
        AssetBundleSetting::Reset();  // the built-in settings: no bundle is open
        EngineConfig config;
        config.resourceFolder = m_Folder.string();
        m_Headless = std::make_unique<HeadlessEngine>(config);
        GameManager::Instance();  // raises the focus event
    }
    void TearDown() override {
        // The engine goes first, while the resource folder it was configured with still exists.
        m_Headless.reset();
        AssetBundleSetting::Reset();
        // The installed lambda captures this fixture, so it has to be replaced before the fixture
        // is destroyed.
        SetAudioDeviceFactory(std::move(m_OldFactory));
        std::filesystem::remove_all(m_Folder);
    }
    // Enough of an Ogg page header for the recording device to take it as OGG.
    static std::vector<uint8_t> OggLike() { return {'O', 'g', 'g', 'S', 0, 2, 0, 0}; }
    // Initialization runs at every call, so a test can use this after a disposal too and get a
    // working new manager.
    SoundManager* Sound() {
        SoundManager* s = SoundManager::Instance();
        s->Initialization();
        return s;
    }
    RecordingAudioDevice& Device() { return *m_Device; }

    std::filesystem::path m_Folder;              // this test's built-in resources
    std::unique_ptr<HeadlessEngine> m_Headless;  // the engine
    RecordingAudioDevice* m_Device = nullptr;    // the output the manager opened
    AudioDeviceFactory m_OldFactory;             // restored after the test
};

// ==== caches =======================================================================================

TEST_F(SoundManagerTest, BuiltInAndBundleLoadsOfOneKeyShareTheCacheEntry) {
    // Capture starts before the manager is used, so warnings from its first loads are counted as
    // well.
    Testing::LogCapture log;
    SoundManager* s = Sound();
    s->PlayEffect(SFX::CONFIRM);                        // built-in: loads
    s->PlayEffect(kBUNDLE::SFX, SFX::CONFIRM, 1.0f);    // bundle: the cached clip (no bundle is open)
    s->PlayStoryEffect(kBUNDLE::SFX, "CONFIRM", 1.0f);  // the story shares the effect cache
    s->PlayBGM(BGM::LOBBY);
    s->PlayBGM(kBUNDLE::BGM, BGM::LOBBY);
    // Three plays through three routes need one load, since each route ends at the key "CONFIRM".
    // The story play is journaled apart because it goes to its own channel.
    EXPECT_EQ(Device().Count("load", "CONFIRM"), 1);
    EXPECT_EQ(Device().Count("effect.play", "CONFIRM"), 2);
    EXPECT_EQ(Device().Count("story.play", "CONFIRM"), 1);
    EXPECT_EQ(Device().Count("load", "LOBBY"), 1);
    // PlayBGM starts the music again even when the same key is already playing; CheckPlayBGM is
    // the call that avoids this.
    EXPECT_EQ(Device().Count("music.play", "LOBBY"), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "the bundle was never asked";
    EXPECT_EQ(s->CachedEffectCount(), 1u);
    EXPECT_EQ(s->CachedBGMCount(), 1u);
}

TEST_F(SoundManagerTest, AFailedFirstLoadStaysSilentForBothSourcesUntilClear) {
    // Bundles in use (the server setting) but none open.
    const std::string server = R"({"m_BundleType": 1})";
    Testing::WriteBytes(m_Folder / "Settings/AssetBundleSetting.json",
                        std::vector<uint8_t>(server.begin(), server.end()));
    // SetUp has already reset the settings once, before this file existed. Resetting again after
    // the write lets the server setting take effect.
    AssetBundleSetting::Reset();
    Testing::LogCapture log;
    SoundManager* s = Sound();
    // The order matters: the bundle route has to fail first, so that the built-in calls after it
    // meet the remembered failure under the same key.
    s->PlayEffect(kBUNDLE::SFX, SFX::CANCEL, 1.0f);  // no bundle is open: cached as missing
    s->PlayEffect(SFX::CANCEL);                      // the built-in file exists, but the key failed
    s->PlayEffect(SFX::CANCEL);
    EXPECT_EQ(Device().Count("load"), 0);
    EXPECT_EQ(Device().Count("effect.play"), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "one warning, at the first load";
    s->Clear();
    s->PlayEffect(SFX::CANCEL);
    EXPECT_EQ(Device().Count("load", "CANCEL"), 1) << "Clear forgets the failure";
    EXPECT_EQ(Device().Count("effect.play", "CANCEL"), 1);
}

TEST_F(SoundManagerTest, WithoutDownloadedBundlesABundleSoundComesFromTheBuiltInResources) {
    Testing::LogCapture log;
    SoundManager* s = Sound();
    s->PlayEffect(kBUNDLE::SFX, SFX::CANCEL, 1.0f);  // the local setting: the game's own file
    EXPECT_EQ(Device().Count("load", "CANCEL"), 1);
    EXPECT_EQ(Device().Count("effect.play", "CANCEL"), 1);
    // The first sound was found in the built-in folder without a warning, so the single warning
    // counted next belongs to this one.
    s->PlayEffect(kBUNDLE::SFX, "ABSENT", 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "a sound in neither place still warns";
}

TEST_F(SoundManagerTest, AClipThatDoesNotDecodeIsCachedAsMissing) {
    // Sixty-four equal bytes carry no WAV header, so the file is found but cannot be decoded.
    Testing::WriteBytes(m_Folder / "Sounds/SFX/BROKEN.wav", std::vector<uint8_t>(64, 7));
    Testing::LogCapture log;
    SoundManager* s = Sound();
    for (int i = 0; i < 3; ++i)
        s->PlayEffect("BROKEN");
    // Three plays make one attempt: the failure is cached like a clip, and later plays stop at the
    // cache.
    EXPECT_EQ(Device().Count("load.failed", "BROKEN"), 1);
    EXPECT_EQ(Device().Count("effect.play"), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(SoundManagerTest, ClearStopsMusicAndInterfaceSoundsAndEmptiesBothCaches) {
    SoundManager* s = Sound();
    s->PlayBGM(BGM::LOBBY);
    s->PlayEffect(SFX::CONFIRM);
    // Started only to show that Clear does not reach this channel; the story sound shares the
    // effect cache but not the effect channel.
    s->PlayStoryEffect("Story/door", 1.0f);
    s->Clear();
    EXPECT_FALSE(s->IsPlayingBGM());
    EXPECT_EQ(s->CurrentBGM(), "");
    EXPECT_FALSE(Device().IsPlaying(AudioChannel::Effect));
    EXPECT_TRUE(Device().IsPlaying(AudioChannel::Story)) << "Clear leaves the story channel alone";
    EXPECT_EQ(s->CachedBGMCount(), 0u);
    EXPECT_EQ(s->CachedEffectCount(), 0u);
    s->PlayBGM(BGM::LOBBY);
    // The journal was not emptied, so the count holds the load before Clear and the one after it.
    EXPECT_EQ(Device().Count("load", "LOBBY"), 2) << "loaded again";
}

// ==== volumes and channels =========================================================================

TEST_F(SoundManagerTest, AMutedChannelSkipsThePlayButMutedMusicStillRuns) {
    SoundManager* s = Sound();
    s->SetEffectVolume(0.0f);
    s->PlayEffect(SFX::CONFIRM);
    // On an audible channel this call would set the channel volume to 0.5. The mute check comes
    // first, so the volume stays 0.
    s->PlayEffect(SFX::CONFIRM, 0.5f);
    EXPECT_EQ(Device().Count("effect.play"), 0);
    EXPECT_FLOAT_EQ(s->GetEffectVolume(), 0.0f) << "a skipped play does not set the volume";
    s->SetStoryEffectVolume(0.0f);
    s->PlayStoryEffect("Story/door", 1.0f);
    EXPECT_EQ(Device().Count("story.play"), 0);
    s->SetBGMVolume(0.0f);
    // Music differs from effects here: it is started at volume 0, so raising the volume later
    // finds it already running.
    s->PlayBGM(BGM::LOBBY);
    EXPECT_TRUE(s->IsPlayingBGM()) << "silent music keeps its place in time";
}

TEST_F(SoundManagerTest, AnEffectVolumeOtherThanOneStaysOnTheChannel) {
    SoundManager* s = Sound();
    s->PlayEffect(SFX::CONFIRM, 0.5f);
    // No volume is passed, so the sound plays at what the previous call left on the channel, 0.5
    // and not 1.
    s->PlayEffect(SFX::CANCEL);
    ASSERT_EQ(Device().Count("effect.play"), 2);
    for (const AudioEvent& e : Device().Journal()) {
        // The meaning of an entry's value depends on its kind: for "effect.play" it is the volume,
        // for "music.play" the start position in seconds.
        if (e.what == "effect.play") {
            EXPECT_FLOAT_EQ(static_cast<float>(e.value), 0.5f) << e.clip;
        }
    }
    EXPECT_FLOAT_EQ(s->GetEffectVolume(), 0.5f);
}

TEST_F(SoundManagerTest, InterfaceSoundsOverlapAndAStoryEffectCutsThePreviousOne) {
    SoundManager* s = Sound();
    s->PlayEffect(SFX::CONFIRM);
    s->PlayEffect(SFX::CONFIRM);
    EXPECT_EQ(Device().Count("effect.play", "CONFIRM"), 2);
    EXPECT_EQ(Device().Count("effect.stop"), 0) << "the second does not stop the first";
    s->PlayStoryEffect("Story/door", 1.0f);
    // The story channel holds one clip at a time, so "Story/bell" takes the place of "Story/door"
    // as the current one.
    s->PlayStoryEffect("Story/bell", 1.0f);
    ASSERT_NE(Device().Current(AudioChannel::Story), nullptr);
    EXPECT_EQ(Device().Current(AudioChannel::Story)->Name(), "Story/bell");
    EXPECT_EQ(s->CurrentStoryEffect(), "Story/bell");
    s->StopStoryEffect();
    EXPECT_EQ(s->CurrentStoryEffect(), "");
    EXPECT_FALSE(Device().IsPlaying(AudioChannel::Story));
}

TEST_F(SoundManagerTest, VolumeSettersClampAndTheMusicChannelIsApartFromItsSetting) {
    struct Case {
        float set;       // value given to the fade's channel setter
        float expected;  // what the channel gets
    };
    SoundManager* s = Sound();
    s->SetBGMVolume(0.8f);
    // One value below the range, one inside it and one above: -0.01 becomes 0, 0.4 stays, 1.7
    // becomes 1.
    for (Case c : {Case{-0.01f, 0.0f}, Case{0.4f, 0.4f}, Case{1.7f, 1.0f}}) {
        s->SetBGMChannelVolume(c.set);
        EXPECT_FLOAT_EQ(s->BGMChannelVolume(), c.expected) << c.set;
        EXPECT_FLOAT_EQ(Device().Volume(AudioChannel::Music), c.expected) << c.set;
        EXPECT_FLOAT_EQ(s->GetBGMVolume(), 0.8f) << "the setting is not moved by the channel";
    }
    s->SetStoryEffectVolume(-2.0f);
    EXPECT_FLOAT_EQ(Device().Volume(AudioChannel::Story), 0.0f);
    // One call sets two channels. The story channel was at 0 after the clamp above, so its 0.25
    // can only come from here.
    s->SetSFXVolume(0.25f);
    EXPECT_FLOAT_EQ(Device().Volume(AudioChannel::Effect), 0.25f);
    EXPECT_FLOAT_EQ(Device().Volume(AudioChannel::Story), 0.25f) << "the effect setting covers the story";
}

// ==== music ========================================================================================

TEST_F(SoundManagerTest, CheckPlayBGMRestartsOnlyAnotherOrASilentMusic) {
    SoundManager* s = Sound();
    s->PlayBGM(BGM::LOBBY);
    s->CheckPlayBGM(BGM::LOBBY);
    // The bundle route leads to the same key as the built-in one, so the music counts as already
    // playing and is left alone.
    s->CheckPlayBGM(kBUNDLE::BGM, BGM::LOBBY);
    EXPECT_EQ(Device().Count("music.play", "LOBBY"), 1);
    s->CheckPlayBGM(BGM::INTRO);
    EXPECT_EQ(Device().Count("music.play", "INTRO"), 1);
    EXPECT_EQ(s->CurrentBGM(), "INTRO");
    // Pausing keeps "INTRO" as the current key, yet the check also asks whether it is sounding, so
    // the same key is started a second time.
    s->PauseBGM();
    s->CheckPlayBGM(BGM::INTRO);
    EXPECT_EQ(Device().Count("music.play", "INTRO"), 2) << "paused music is not playing";
}

TEST_F(SoundManagerTest, AStoryKeyWithTheMusicRootIsTheSameKey) {
    SoundManager* s = Sound();
    // The root path is cut from the front of the key before it is cached or compared, leaving
    // "LOBBY". Otherwise one file would be loaded under two keys and the check below would restart
    // it.
    s->PlayBGM(s->BGMRootPath() + "LOBBY");
    EXPECT_EQ(s->CurrentBGM(), "LOBBY");
    s->CheckPlayBGM(BGM::LOBBY);
    EXPECT_EQ(Device().Count("load"), 1);
    EXPECT_EQ(Device().Count("music.play"), 1);
}

TEST_F(SoundManagerTest, PauseThenPlayResumesAndStopForgetsTheClipEvenWhilePaused) {
    SoundManager* s = Sound();
    s->PlayBGM(BGM::LOBBY);
    Device().AdvanceMusic(7.0);
    s->PauseBGM();
    EXPECT_FALSE(s->IsPlayingBGM());
    // Without a key the call continues the paused clip, so the position is still 7.0 and no new
    // "music.play" is journaled.
    s->PlayBGM();  // after an advertisement
    EXPECT_TRUE(s->IsPlayingBGM());
    EXPECT_DOUBLE_EQ(Device().MusicPosition(), 7.0);
    EXPECT_EQ(Device().Count("music.play"), 1) << "resumed, not started again";
    // Pausing first makes the stop act on music that is not sounding; it must still forget the
    // key.
    s->PauseBGM();
    s->StopBGM();
    EXPECT_EQ(s->CurrentBGM(), "");
    // A return of focus starts remembered music again, so this round trip would reveal a clip that
    // the stop had left behind.
    m_Headless->SetFocus(false);
    m_Headless->SetFocus(true);
    EXPECT_EQ(Device().Count("music.play"), 1) << "a stopped clip does not come back";
}

TEST_F(SoundManagerTest, LoopChangeAppliesToThePlayingAndTheNextMusic) {
    SoundManager* s = Sound();
    s->PlayBGM(BGM::LOBBY);
    ASSERT_TRUE(Device().MusicLooping());
    // The call flips the flag, which starts as looping. The flag belongs to the manager, so the
    // next clip takes it over as well.
    s->SetBGMLoopChange();
    EXPECT_FALSE(Device().MusicLooping());
    s->PlayBGM(BGM::INTRO);
    EXPECT_FALSE(Device().MusicLooping());
    EXPECT_FALSE(s->IsBGMLooping());
}

// ==== focus and life ===============================================================================

TEST_F(SoundManagerTest, FocusChangesPauseTheMusicAndResumeItWhereItWas) {
    SoundManager* s = Sound();
    s->PlayBGM(BGM::LOBBY);
    s->PlayEffect(SFX::CONFIRM);
    Device().AdvanceMusic(12.5);
    m_Headless->SetFocus(false);
    EXPECT_TRUE(Device().IsPaused(AudioChannel::Music));
    // The position must not move while paused: the music comes back at 12.5, not at 42.5.
    Device().AdvanceMusic(30.0);  // nothing plays in the background
    // Emptied so that the counts below cover only what the return of focus does.
    Device().ClearJournal();
    m_Headless->SetFocus(true);
    EXPECT_EQ(Device().Count("reset"), 1);
    EXPECT_EQ(Device().Count("effect.stop"), 1);
    // Asserted before the journal's last entry is read: the music start has to be there, and it is
    // the last step of the recovery.
    ASSERT_EQ(Device().Count("music.play", "LOBBY"), 1);
    EXPECT_DOUBLE_EQ(Device().Journal().back().value, 12.5) << "started again at its position";
    EXPECT_TRUE(s->IsPlayingBGM());
    EXPECT_EQ(s->CurrentBGM(), "LOBBY");
}

TEST_F(SoundManagerTest, FocusWithoutMusicStartsNothing) {
    // An effect is not remembered across a focus change; only music is started again.
    Sound()->PlayEffect(SFX::CONFIRM);
    m_Headless->SetFocus(false);
    m_Headless->SetFocus(true);
    EXPECT_EQ(Device().Count("music.play"), 0);
    EXPECT_FALSE(Device().IsPlaying(AudioChannel::Effect));
}

TEST_F(SoundManagerTest, DisposeUnsubscribesAndANewManagerStartsFromNothing) {
    // The event may have other subscribers already, so the test compares with this count instead
    // of with fixed numbers.
    const size_t before = GameManager::OnApplicationFocusEvent.Count();
    SoundManager* s = Sound();
    s->Initialization();  // a second call does not subscribe twice
    EXPECT_EQ(GameManager::OnApplicationFocusEvent.Count(), before + 1);
    s->PlayBGM(BGM::LOBBY);
    // Ref notices the destruction of its target, so it can be tested after the disposal, when the
    // plain pointer `s` must no longer be used.
    Ref<SoundManager> old(s);
    SoundManager::DisposeInstance();
    EXPECT_FALSE(old);
    EXPECT_EQ(GameManager::OnApplicationFocusEvent.Count(), before);
    m_Headless->SetFocus(false);
    m_Headless->SetFocus(true);  // reaches no disposed manager
    SoundManager* fresh = Sound();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->CachedBGMCount(), 0u);
    EXPECT_EQ(fresh->CurrentBGM(), "");
    // The new manager opened its own output, so Device() now refers to that one and its journal
    // does not contain the earlier play.
    EXPECT_EQ(Device().Count("music.play"), 0) << "a new output, nothing played on it";
}

TEST_F(SoundManagerTest, EmptyKeysAndPitchCallsChangeNothingAudible) {
    SoundManager* s = Sound();
    s->PlayBGM("");
    s->PlayEffect("");
    s->PlayStoryEffect("", 1.0f);
    s->SetBGMPitch(1.5f);
    s->SetEffectPitch(0.5f);
    EXPECT_FLOAT_EQ(s->BGMPitch(), 1.5f);
    s->ResetPitch();
    EXPECT_FLOAT_EQ(s->BGMPitch(), 1.0f);
    EXPECT_FLOAT_EQ(s->EffectPitch(), 1.0f);
    // The whole journal is searched: an empty key must neither load nor play on any of the
    // channels, and pitch calls must not start a sound.
    for (const AudioEvent& e : Device().Journal()) {
        EXPECT_EQ(e.what.find(".play"), std::string::npos) << e.what;
        EXPECT_NE(e.what, "load");
    }
}

TEST_F(SoundManagerTest, WithoutASoundCardTheManagerWorksSilently) {
    // The driver name has to be in the environment before Sound() opens the output, since SDL
    // reads it when audio starts.
    Testing::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SetAudioDeviceFactory(nullptr);  // the SDL mixer, which cannot open
    Testing::LogCapture log;
    SoundManager* s = Sound();
    // This asks the manager for its output. The fixture's Device() knows only recording devices,
    // and none is made in this test.
    EXPECT_FALSE(s->Device().IsOpen());
    s->PlayBGM(BGM::LOBBY);
    s->CheckPlayBGM(BGM::LOBBY);
    s->PlayEffect(SFX::CONFIRM);
    // The manager keeps the play state and the current key even with a closed output, so callers
    // need no special case.
    EXPECT_TRUE(s->IsPlayingBGM());
    EXPECT_EQ(s->CurrentBGM(), "LOBBY");
    EXPECT_LE(log.Count(LogLevel::Warning), 1) << "at most the one warning of the missing device";
}

}  // namespace
