/*
 * Drives the story manager through its public calls and through simulated taps and keys, on a
 * headless app that has only a recording script layer. The tests hand it records or sound
 * requests, step frames, and read back the current index, the channel volumes or the logged lines.
 * Time moves only when a test steps it, so fades can be checked frame by frame. The log is static
 * and outlives a test, so the fixture empties it both before and after.
 */
#include <gtest/gtest.h>

#include "RecordingLayers.h"
#include "app/AppFixture.h"
#include "app/UIFade.h"
#include "data/DataManager.h"
#include "platform/SoundFiles.h"
#include "presentation/SoundManager.h"
#include "story/StoryManager.h"
#include "story/UILog.h"
#include "story/UIStoryOption.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

class StoryManagerTest : public AppFixture {
protected:
    Journal j;
    StoryManager* sm = nullptr;
    RecScript* sc = nullptr;

    // Layer templates and sound files are written before Start, and the UI root is made after it.
    // The script layer gets its journal before Initialization and is handed to the manager last,
    // when it is complete.
    void SetUp() override {
        AppFixture::SetUp();
        WriteLayer("L/Option", "UIStoryOption", 50);
        WriteLayer("L/Fade", "UIFade", 100);
        for (const char* name :
             {"Sounds/BGM/THEME.wav", "Sounds/BGM/NIGHT.wav", "Sounds/SFX/DOOR.wav", "DOOR.wav"}) {
            // The same generated sound serves all four names, since the tests look at names and
            // volumes and not at what is heard.
            const auto bytes = MakeWav(0.5);
            Write(name, std::string(bytes.begin(), bytes.end()));
        }
        Start();
        MakeUIRoot();
        UILog::ClearLog();
        StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
        sm = StoryManager::Instance();
        sc = m_Headless->GetScene().CreateNode("script")->AddComponent<RecScript>();
        sc->m_Journal = &j;
        sc->Initialization();
        // The other five layer places stay null, so the records here play with a script layer
        // alone.
        sm->SetLayers(nullptr, nullptr, nullptr, nullptr, sc, nullptr);
    }
    void TearDown() override {
        UILog::ClearLog();
        AppFixture::TearDown();
    }
    VNStoryData Rec(int index, std::string line) {
        VNStoryData d;
        d.INDEX = index;
        d.SCRIPT.ENGLISH = std::move(line);
        return d;
    }
    // The point lies over a touch area created at the UI root without a position, which the button
    // case relies on. The two frames after it let the tap be handled before the index is read.
    void Tap() {
        m_Headless->Tap({360, 640});
        m_Headless->StepFrames(2);
    }
};

TEST_F(StoryManagerTest, TapsCountOnlyWhileTheOptionBarIsOnTopAndNoFadeShows) {
    sm->SetListOfStoryData({Rec(1, "one"), Rec(2, "two"), Rec(3, "three")});
    sm->Play(StoryManager::kSCRIPT_TYPE::Script);
    Tap();
    EXPECT_EQ(sm->GetCurrentIndex(), 1) << "no option bar: the tap is not the story's";
    GameManager::Instance()->Push<UIStoryOption>("L/Option");
    Tap();
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    GameManager::Instance()->Push<UIFade>("L/Fade");
    Tap();
    EXPECT_EQ(sm->GetCurrentIndex(), 2) << "never during a fade";
    // With the fade gone and the bar on top again, only the button can hold back the next tap.
    GameManager::Instance()->Pop<UIFade>();
    // A touch area under the pointer (a button) keeps the tap for itself.
    Node* button = GameManager::Instance()->GetUIRoot()->CreateChild("button");
    button->AddComponent<TouchArea>()->SetSize({100, 100});
    Tap();
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    // Switching the button off and reaching 3 proves that the refusal before came from the button
    // and not from the end of the list.
    button->SetActive(false);
    Tap();
    EXPECT_EQ(sm->GetCurrentIndex(), 3);
}

TEST_F(StoryManagerTest, SpaceAndReturnReadOnAsATapDoes) {
    sm->SetListOfStoryData({Rec(1, "one"), Rec(2, "two"), Rec(3, "three"), Rec(4, "four")});
    sm->Play(StoryManager::kSCRIPT_TYPE::Script);
    // The key is held for one whole frame so that the press is seen, then two frames pass after
    // the release, as after a tap.
    auto press = [&](Key key) {
        m_Headless->PressKey(key);
        m_Headless->Step();
        m_Headless->ReleaseKey(key);
        m_Headless->StepFrames(2);
    };
    press(Key::Space);
    EXPECT_EQ(sm->GetCurrentIndex(), 1) << "no option bar: the key is not the story's";
    GameManager::Instance()->Push<UIStoryOption>("L/Option");
    press(Key::Space);
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    press(Key::Return);
    EXPECT_EQ(sm->GetCurrentIndex(), 3);
    // A button under the pointer keeps a tap, not a key (a key has no position).
    Node* button = GameManager::Instance()->GetUIRoot()->CreateChild("button");
    // Larger than the 720 wide screen, so the area lies under the pointer wherever that is.
    button->AddComponent<TouchArea>()->SetSize({2000, 2000});
    press(Key::Space);
    EXPECT_EQ(sm->GetCurrentIndex(), 4);
    button->SetActive(false);
    press(Key::A);
    EXPECT_EQ(sm->GetCurrentIndex(), 4) << "other keys do not read on";
}

TEST_F(StoryManagerTest, MusicFadesOutOverTwoSecondsAndANewNameStopsTheFade) {
    SoundManager* sound = SoundManager::Instance();
    DataManager::Instance()->GetSettingData().BGM_VOLUMN = 0.8f;
    VNSoundData play;
    play.BGM = "THEME";
    sm->PlayBGM(play);
    EXPECT_EQ(sound->CurrentBGM(), "THEME");
    VNSoundData fade;
    // In place of a name, "1" asks for the playing music to fade out.
    fade.BGM = "1";
    sm->PlayBGM(fade);
    std::vector<float> volumes;
    for (int i = 0; i < 10; ++i) {
        m_Headless->Step(0.25);
        volumes.push_back(sound->BGMChannelVolume());
    }
    // 0.8 * t / 2 with t = 1.75, 1.5, ... 0, -0.25; then t < 0 ends: stopped, volume back to the setting.
    // Frame 9 would compute 0.8 * -0.25 / 2: clamped to 0; frame 10 finds t below 0 and finishes.
    const std::vector<float> expect{0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, 0.0f, 0.8f};
    for (size_t i = 0; i < expect.size(); ++i)
        EXPECT_NEAR(volumes[i], expect[i], 1e-4) << "frame " << i + 1;
    EXPECT_FALSE(sound->IsPlayingBGM());
    EXPECT_FALSE(sm->IsFadingBGM());
    // A fade interrupted by a new name: stopped at once, volume restored, the new music plays.
    sm->PlayBGM(play);
    sm->PlayBGM(fade);
    // One step brings the volume to 0.8 * 1.75 / 2 = 0.7. No step follows the new name below, so
    // the return to 0.8 must happen inside PlayBGM itself.
    m_Headless->Step(0.25);
    VNSoundData other;
    other.BGM = "NIGHT";
    sm->PlayBGM(other);
    EXPECT_FLOAT_EQ(sound->BGMChannelVolume(), 0.8f);
    EXPECT_EQ(sound->CurrentBGM(), "NIGHT");
}

TEST_F(StoryManagerTest, AStoryEffectFadesWithItsSettingAndEndsStoppedAtTheSetting) {
    SoundManager* sound = SoundManager::Instance();
    DataManager::Instance()->GetSettingData().SFX_VOLUMN = 0.6f;
    VNSoundData fx;
    fx.SFX = "DOOR";
    sm->PlayEffect(fx);
    VNSoundData fade;
    fade.SFX = "1";
    sm->PlayEffect(fade);
    std::vector<float> volumes;
    for (int i = 0; i < 8; ++i) {
        m_Headless->Step(0.3);  // 2 is not a multiple of 0.3: the last step overshoots
        volumes.push_back(sound->StoryEffectVolume());
    }
    // 0.6 * t / 2 with t = 1.7, 1.4, ... 0.2; t = -0.1 gives a negative volume, which the channel
    // holds at 0; the next frame finds t below 0: stopped, the channel back at the setting.
    const std::vector<float> expect{0.51f, 0.42f, 0.33f, 0.24f, 0.15f, 0.06f, 0.0f, 0.6f};
    for (size_t i = 0; i < expect.size(); ++i)
        EXPECT_NEAR(volumes[i], expect[i], 1e-4) << "frame " << i + 1;
    // Stopping also clears the name, so the effect no longer counts as current.
    EXPECT_EQ(sound->CurrentStoryEffect(), "");
    EXPECT_FALSE(sm->IsFadingEffect());
}

TEST_F(StoryManagerTest, MergedLinesCarryTheUserNameAndGoToTheLogOnce) {
    DataManager::Instance()->PrologueName = "Amy";
    std::vector<VNStoryData> list{Rec(1, "Hello {0}!"), Rec(2, "Braces {x} and {1} stay, {0}."),
                                  Rec(3, "end")};
    sm->SetListOfStoryData(list);
    GameManager::Instance()->Push<UIStoryOption>("L/Option");
    sm->Play(StoryManager::kSCRIPT_TYPE::Script);
    // The skip runs to the last record and logs those it passes, 2 and 3. Record 1 was shown by
    // Play on the recording layer, which is why the first entry has index 2.
    sm->Skip();
    ASSERT_GE(UILog::Lines().size(), 2u);
    EXPECT_EQ(UILog::Lines()[0].second.ENGLISH, "Braces {x} and {1} stay, Amy.");
    EXPECT_EQ(UILog::Lines()[0].first, 2);
    EXPECT_EQ(sm->TryGetStoryData(2)->SCRIPT.ENGLISH, "Braces {x} and {1} stay, {0}.")
        << "the episode keeps it";
    // An empty line for an index already logged: if it replaced the entry, the text below would be
    // empty.
    UILog::AddLog(2, VNScriptData{});
    EXPECT_EQ(UILog::Lines()[0].second.ENGLISH, "Braces {x} and {1} stay, Amy.")
        << "the first line of an index stays";
}

TEST_F(StoryManagerTest, LinesByLanguage) {
    VNScriptData d;
    d.KOREAN = "안녕";
    d.ENGLISH = "Hi";
    d.SPANISH = "Hola";
    d.RUSSIAN = "Привет";
    struct Case {
        const char* language;
        const char* line;
    };
    // Japanese has no line of its own in this data and falls back to English. The preference is
    // changed between calls, so GetText has to follow it without a restart.
    for (const Case& c : {Case{"Korean", "안녕"}, Case{"Spanish", "Hola"}, Case{"Russian", "Привет"},
                          Case{"English", "Hi"}, Case{"Japanese", "Hi"}}) {
        m_Headless->GetEngine().GetPreferences().SetString("Quillmoth_Localization", c.language);
        EXPECT_EQ(sm->GetText(d), c.line) << c.language;
    }
}

TEST_F(StoryManagerTest, VibrationFollowsTheSetting) {
    // Off first and then on: whatever value the manager started with, one of the two checks needs
    // UpdateVibrate to have changed it.
    DataManager::Instance()->GetSettingData().VIB = false;
    sm->UpdateVibrate();
    EXPECT_FALSE(sm->Vibration());
    DataManager::Instance()->GetSettingData().VIB = true;
    sm->UpdateVibrate();
    EXPECT_TRUE(sm->Vibration());
}

}  // namespace
