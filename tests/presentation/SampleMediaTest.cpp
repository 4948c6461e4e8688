// The sample sounds and the sample video clip of the built-in resources: every interface sound and
// music the game names by its sound enumerations, and the story's music and effects, load through
// the sound manager on the real mixer (SDL's dummy audio driver) without a warning; the files are
// in the formats they are made for; the video clip plays through the game's own video path with
// its night sky and its lantern in their colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../platform/TestSupport.h"
#include "app/AssetBundleSetting.h"
#include "app/GameManager.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/resources.h"
#include "platform/sprite.h"
#include "platform/video.h"
#include "presentation/SoundManager.h"
#include "presentation/SpriteManager.h"

using namespace Quillmoth;
using SFX = SoundManager::kSFX;
using BGM = SoundManager::kBGM;

namespace {

// The story's own sounds, by file name: music under the music root, effects under the effect root.
const char* const kStoryMusic[] = {"bgm_shop", "bgm_rain", "bgm_night", "bgm_bright"};
const char* const kStoryEffects[] = {"sfx_bell",  "sfx_rain",  "sfx_thunder",
                                     "sfx_clock", "sfx_wings", "sfx_paper"};

// The built-in resources' folder.
std::filesystem::path ResourceFolder() {
    return Resources::DefaultResourceFolder();
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0;
}

// What the header and the samples of a PCM WAV file say.
struct WavFacts {
    bool ok = false;     // a RIFF/WAVE file with a PCM format chunk and a data chunk
    int format = 0;      // 1: integer PCM
    int channels = 0;    // 1: mono
    int rate = 0;        // samples per second
    int bits = 0;        // bits per sample
    double seconds = 0;  // length of the data
    int peak = 0;        // largest sample magnitude
    int endPeak = 0;     // largest magnitude over the last 5 ms
};

WavFacts ReadWav(const std::filesystem::path& p) {
    WavFacts f;
    const std::vector<uint8_t> b = ReadAll(p);
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return f;
    size_t dataAt = 0, dataSize = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = U32(b, at + 4);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            f.format = U16(b, at + 8);
            f.channels = U16(b, at + 10);
            f.rate = static_cast<int>(U32(b, at + 12));
            f.bits = U16(b, at + 22);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            dataAt = at + 8;
            dataSize = std::min<size_t>(size, b.size() - dataAt);
        }
        at += 8 + size + (size & 1);
    }
    if (dataAt == 0 || f.bits != 16 || f.channels < 1 || f.rate <= 0) return f;
    const size_t samples = dataSize / 2;
    f.seconds = double(samples) / f.channels / f.rate;
    const size_t tail = samples - std::min(samples, size_t(f.rate * f.channels / 200));
    for (size_t i = 0; i < samples; ++i) {
        const int v = std::abs(int(int16_t(U16(b, dataAt + 2 * i))));
        f.peak = std::max(f.peak, v);
        if (i >= tail) f.endPeak = std::max(f.endPeak, v);
    }
    f.ok = true;
    return f;
}

// The identification header of an Ogg Vorbis file: channels and sample rate; 0 and 0 when the
// file is not one.
std::pair<int, int> ReadVorbisHeader(const std::filesystem::path& p) {
    const std::vector<uint8_t> b = ReadAll(p);
    if (b.size() < 64 || std::memcmp(b.data(), "OggS", 4) != 0) return {0, 0};
    const uint8_t id[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    for (size_t at = 0; at + 16 < std::min<size_t>(b.size(), 128); ++at) {
        if (std::memcmp(b.data() + at, id, sizeof id) == 0)
            return {b[at + 11], static_cast<int>(U32(b, at + 12))};
    }
    return {0, 0};
}

class SampleSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_OldFactory = SetAudioDeviceFactory({});  // the SDL mixer, which really decodes
        AssetBundleSetting::Reset();               // the built-in settings: no bundle is open
        m_Headless = std::make_unique<HeadlessEngine>(EngineConfig{});  // the built-in resources
        GameManager::Instance();
        m_Sound = SoundManager::Instance();
        m_Sound->Initialization();
        ASSERT_TRUE(m_Sound->Device().IsOpen()) << "the dummy driver opens, so clips are decoded for real";
    }
    void TearDown() override {
        SoundManager::DisposeInstance();
        m_Headless.reset();
        AssetBundleSetting::Reset();
        SetAudioDeviceFactory(std::move(m_OldFactory));
    }

    Testing::ScopedEnv m_Driver{"SDL_AUDIODRIVER", "dummy"};  // no sound card needed
    AudioDeviceFactory m_OldFactory;                          // restored after the test
    std::unique_ptr<HeadlessEngine> m_Headless;               // the engine over the built-in resources
    SoundManager* m_Sound = nullptr;                          // the manager under test
};

TEST_F(SampleSoundsTest, EveryNamedInterfaceSoundAndMusicPlaysFromTheBuiltInResources) {
    Testing::LogCapture log;
    const auto& effects = EnumInfoOf<SFX>().Members();
    for (const auto& [name, value] : effects) {
        SCOPED_TRACE(name);
        m_Sound->PlayEffect(static_cast<SFX>(value));
        EXPECT_TRUE(m_Sound->Device().IsPlaying(AudioChannel::Effect));
    }
    EXPECT_EQ(m_Sound->CachedEffectCount(), effects.size());
    for (const auto& [name, value] : EnumInfoOf<BGM>().Members()) {
        SCOPED_TRACE(name);
        m_Sound->PlayBGM(static_cast<BGM>(value));
        EXPECT_EQ(m_Sound->CurrentBGM(), name);
        EXPECT_TRUE(m_Sound->IsPlayingBGM());
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Warnings().empty() ? "" : log.Warnings().front());
}

TEST_F(SampleSoundsTest, TheStoryMusicAndEffectsPlayByTheNamesAStoryRecordGives) {
    Testing::LogCapture log;
    for (const char* name : kStoryMusic) {
        SCOPED_TRACE(name);
        m_Sound->PlayBGM(std::string(name));
        EXPECT_EQ(m_Sound->CurrentBGM(), name);
        EXPECT_TRUE(m_Sound->IsPlayingBGM());
    }
    // A built-in story effect is named by its path under the resources.
    for (const char* name : kStoryEffects) {
        const std::string key = m_Sound->EffectRootPath() + name;
        SCOPED_TRACE(key);
        m_Sound->PlayStoryEffect(key, 1.0f);
        EXPECT_EQ(m_Sound->CurrentStoryEffect(), key);
        EXPECT_TRUE(m_Sound->Device().IsPlaying(AudioChannel::Story));
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Warnings().empty() ? "" : log.Warnings().front());
}

TEST(SampleSoundFiles, EffectsAreShortQuietEndingMonoPcmUnderTheCeiling) {
    std::vector<std::string> names;
    for (const auto& member : EnumInfoOf<SFX>().Members())
        names.push_back(member.first);
    names.insert(names.end(), std::begin(kStoryEffects), std::end(kStoryEffects));
    const int ceiling = 29205;  // -1 dBFS
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const WavFacts f = ReadWav(ResourceFolder() / "Sounds/SFX" / (name + ".wav"));
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.format, 1);
        EXPECT_EQ(f.channels, 1);
        EXPECT_TRUE(f.rate == 22050 || f.rate == 44100) << f.rate;
        EXPECT_GE(f.seconds, 0.1);
        EXPECT_LE(f.seconds, 5.0);
        EXPECT_LE(f.peak, ceiling) << "no sample at or near full scale";
        EXPECT_GE(f.peak, 3000) << "loud enough to be heard";
        EXPECT_LE(f.endPeak, 200) << "it fades out instead of stopping with a click";
    }
}

TEST(SampleSoundFiles, MusicIsVorbisOfModestSize) {
    std::vector<std::string> names;
    for (const auto& member : EnumInfoOf<BGM>().Members())
        names.push_back(member.first);
    names.insert(names.end(), std::begin(kStoryMusic), std::end(kStoryMusic));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto path = ResourceFolder() / "Sounds/BGM" / (name + ".ogg");
        ASSERT_TRUE(std::filesystem::exists(path));
        const auto [channels, rate] = ReadVorbisHeader(path);
        EXPECT_TRUE(channels == 1 || channels == 2) << channels;
        EXPECT_TRUE(rate == 22050 || rate == 32000 || rate == 44100 || rate == 48000) << rate;
        EXPECT_LT(std::filesystem::file_size(path), 600u * 1024u) << "a short loop at modest quality";
    }
}

// ---- the video clip ----------------------------------------------------------------------------

TEST(SampleVideo, TheLanternClipPlaysThroughTheGamesVideoPathWithItsSkyAndLantern) {
    HeadlessEngine headless{EngineConfig{}};
    Node* n = headless.GetScene().CreateNode("Video");
    auto* widget = n->AddComponent<TexturedWidget>();
    auto* player = n->AddComponent<VideoPlayer>();
    int ends = 0;
    player->AddEndListener([&] { ++ends; });

    const VideoClip clip = VideoClip::FromResource(SpriteManager::VideoPath("vd_lantern_flight", true));
    ASSERT_FALSE(clip.IsEmpty()) << "Video/vd_lantern_flight is in the built-in resources";
    EXPECT_EQ(std::filesystem::path(clip.file).extension(), ".mp4");
    ASSERT_TRUE(player->SetClip(clip));
    ASSERT_NE(player->Info(), nullptr);
    EXPECT_EQ(player->Info()->codec, "h264");
    EXPECT_EQ(player->Info()->width, 720);
    EXPECT_EQ(player->Info()->height, 1280);
    EXPECT_NEAR(player->Info()->duration, 3.5, 0.1);
    EXPECT_NEAR(player->Info()->frameRate, 30.0, 0.01);
    EXPECT_LT(std::filesystem::file_size(clip.file), 500u * 1024u);
    EXPECT_EQ(widget->GetTexture(), player->FrameTexture());

    constexpr double kFrame = 1.0 / 30.0;
    int frames = 0;
    bool sawLantern = false;
    while (!player->IsEnded() && frames < 200) {
        ASSERT_TRUE(player->WaitForDecoder(kFrame));
        headless.Step(kFrame);
        ++frames;
        const Texture& t = *player->FrameTexture();
        if (frames == 2) {
            // The lantern starts low, near the middle: warm light, red well over blue.
            const Color lantern = t.GetPixel(392, 1060);
            EXPECT_GT(lantern.r, 0.7f);
            EXPECT_GT(lantern.r, lantern.b + 0.3f);
            sawLantern = true;
        }
        // The top of the sky stays a dark night blue throughout (averaged: a star is a few pixels).
        Color sky{0, 0, 0, 0};
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const Color c = t.GetPixel(x, y);
                sky.r += c.r / 1600.0f;
                sky.b += c.b / 1600.0f;
            }
        }
        EXPECT_LT(sky.r, 0.12f);
        EXPECT_GT(sky.b, sky.r);
    }
    EXPECT_TRUE(sawLantern);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(frames, 105, 3) << "3.5 s at 30 frames per second";
}

}  // namespace
