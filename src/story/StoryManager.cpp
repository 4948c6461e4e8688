/*
 * Carries an episode from its text to the screen after it. EnterEpisode picks the source, loads
 * the records and starts play; FinishEpisode decides whether the story goes on or ends;
 * EscapeStory pushes the fade, and FinishEscape tears the episode down when that fade is disposed.
 * The resource path is shared by the loading of scripts, tables and sounds, so it has to be set
 * before any of them is read. LoadDefaultResources must have filled the direction sequence, or
 * SetListOfDirectionData replaced it, before EnterLocalStory can find a prologue.
 */
#include "story/StoryManager.h"

#include "app/Constants.h"
#include "app/GameManager.h"
#include "app/UIFade.h"
#include "content/BundleManager.h"
#include "content/TextManager.h"
#include "data/DataManager.h"
#include "platform/Seam.h"
#include "platform/TextFormat.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "platform/touch.h"
#include "presentation/SoundManager.h"
#include "presentation/UIBackground.h"
#include "presentation/UICharacter.h"
#include "presentation/UIIllust.h"
#include "presentation/UIScreenEffect.h"
#include "story/EpisodeReader.h"
#include "story/StoryAds.h"
#include "story/UILog.h"
#include "story/UIScript.h"
#include "story/UISelect.h"
#include "story/UIStoryOption.h"
#include "story/VNTools.h"

namespace Quillmoth {

// ==== sound ========================================================================================

bool StoryManager::IsResourcesMode() {
    return HasInstance() && Instance()->GetResourcePath() == VNTools::kRESOURCE_PATH::ResourcesFolder;
}

void StoryManager::ResetResourcePath() {
    SetResourcePath(VNTools::kRESOURCE_PATH::AseetBundle);
}

float StoryManager::SettingVolume(Channel channel) const {
    const SettingData& s = DataManager::Instance()->GetSettingData();
    return channel == Channel::Music ? s.BGM_VOLUMN : s.SFX_VOLUMN;
}

// Ends a fade at once instead of waiting for its remaining frames. The channel is stopped before
// its volume goes back to the setting; the other way round, the old sound could be heard again at
// full volume. FinishEscape also calls this when no fade runs, simply to silence the channel.
void StoryManager::FinishFade(Channel channel) {
    SoundManager* sound = SoundManager::Instance();
    if (channel == Channel::Music) {
        m_BGMFade.Stop();
        sound->StopBGM();
        sound->SetBGMChannelVolume(SettingVolume(channel));
    } else {
        m_EffectFade.Stop();
        sound->StopStoryEffect();
        sound->SetStoryEffectVolume(SettingVolume(channel));
    }
}

Task StoryManager::FadeOut(Channel channel) {
    float t = kFADE_SECONDS;
    for (;;) {
        // Tested before the subtraction, so the frame that takes t below 0 still sets its volume
        // and waits once more before the channel stops.
        if (t < 0.0f) break;
        t -= Engine::Current()->Time().deltaTime;
        // The last frame computes a volume below 0; the sound manager's channels clamp to 0 to 1.
        const float volume = SettingVolume(channel) * t * 0.5f;
        if (channel == Channel::Music)
            SoundManager::Instance()->SetBGMChannelVolume(volume);
        else
            SoundManager::Instance()->SetStoryEffectVolume(volume);
        co_await WaitFrame();
    }
    SoundManager* sound = SoundManager::Instance();
    if (channel == Channel::Music) {
        sound->StopBGM();
        sound->SetBGMChannelVolume(SettingVolume(channel));
    } else {
        sound->StopStoryEffect();
        sound->SetStoryEffectVolume(SettingVolume(channel));
    }
}

// An empty name leaves the current music as it is, and the name "1" asks for a fade-out instead of
// a track. A fade still running is finished first, otherwise its next frames would turn down the
// new track and its end would stop it.
void StoryManager::PlayBGM(const VNSoundData& data) {
    if (data.BGM.empty()) return;
    if (m_BGMFade.IsRunning()) FinishFade(Channel::Music);
    if (data.BGM == "1") {
        StartTask(m_BGMFade, FadeOut(Channel::Music));
        return;
    }
    if (FromResources())
        SoundManager::Instance()->PlayBGM(data.BGM);
    else
        SoundManager::Instance()->PlayBGM(kBUNDLE::BGM, data.BGM);
}

// Follows the rules of PlayBGM on the effect channel, with its own task handle, so music and
// effect can fade independently.
void StoryManager::PlayEffect(const VNSoundData& data) {
    if (data.SFX.empty()) return;
    if (m_EffectFade.IsRunning()) FinishFade(Channel::StoryEffect);
    if (data.SFX == "1") {
        StartTask(m_EffectFade, FadeOut(Channel::StoryEffect));
        return;
    }
    if (FromResources())
        SoundManager::Instance()->PlayStoryEffect(data.SFX, 1.0f);
    else
        SoundManager::Instance()->PlayStoryEffect(kBUNDLE::SFX, data.SFX, 1.0f);
}

// ==== steps ========================================================================================

void StoryManager::UpdateToNext() {
    GameManager::Instance()->Notify<UIScript>(UIScript::kNOTIFY::CheckAuto);
}

std::string StoryManager::UserName() const {
    return DataManager::Instance()->PrologueName;
}

bool StoryManager::CheckFollowingData(VNStoryData& src, VNStoryData& dst, bool isSkip) {
    // The user name goes into the line of the current language before it is merged and logged, by
    // the dialogue box's own rule (NAME, or PREV_NAME when it is empty); the episode's record keeps
    // its placeholder.
    VNStoryData named = src;
    UIScript::CheckUserName(named.SCRIPT);
    UILog::AddLog(named.INDEX, named.SCRIPT);
    // The base merge gets the named copy, so whatever it writes to its first argument stays out of
    // the episode's record; dst is the caller's own.
    return VNScriptManager<StoryManager>::CheckFollowingData(named, dst, isSkip);
}

bool StoryManager::OnKeyIgnore() {
    GameManager* gm = GameManager::Instance();
    return !gm->IsTop<UIStoryOption>() || gm->IsTop<UIFade>();
}

bool StoryManager::OnTouchIgnore() {
    if (OnKeyIgnore()) return true;
    // During automatic play the object under the pointer is not looked up: a tap counts for the
    // story even over a button.
    if (m_Auto != kAUTO::None) return false;
    // A tap on a touchable object (a button, an illustration slot) is that object's, not the story's.
    Engine* e = Engine::Current();
    // The pointer is in screen pixels while the raycast works in design coordinates, so it is
    // converted first.
    const Vec2 design = ScreenToDesign(e->GetInput().PointerPosition(), e->GetDevice().ScreenSizePixels());
    return UIEventSystem::Ensure(e->GetScene())->Raycast(design) != nullptr;
}

std::string StoryManager::GetText(const VNScriptData& data) {
    VNScriptData copy = data;
    return UIScript::LineOf(copy, TextManager::Instance()->LanguageName());
}

bool StoryManager::FinishDirection() {
    // Repeat the one-layer finish until nothing runs. A layer may refuse to finish (an illustration
    // while its video plays): stop when a pass changes nothing instead of looping forever.
    for (int pass = 0; pass < 32 && IsEnableDirection(); ++pass) {
        const uint64_t before = DirectionSignature();
        VNScriptManager<StoryManager>::FinishDirection();
        if (IsEnableDirection() && DirectionSignature() == before) break;
    }
    return true;
}

void StoryManager::OnChangedAuto() {
    if (GameManager::HasInstance())
        GameManager::Instance()->Notify<UIStoryOption>(UIStoryOption::kNOTIFY::RefreshAuto);
}

void StoryManager::Skip() {
    FinishDirection();
    VNScriptManager<StoryManager>::Skip();
}

std::optional<std::vector<VNStoryData>> StoryManager::ParseToBundleJson(const std::string& path) {
    auto text = VNTools::LoadScriptText(path, GetResourcePath());
    if (!text || text->empty()) return std::nullopt;
    return ReadEpisode(*text, path);
}

void StoryManager::UpdateVibrate() {
    m_Vibration = DataManager::Instance()->GetSettingData().VIB;
}

// ==== the direction sequence =======================================================================

const DirectionData* StoryManager::GetDirectionData(int index) const {
    // The pointer leads into the list itself, so it is valid only until LoadDefaultResources or
    // SetListOfDirectionData replaces the list.
    for (const DirectionData& d : m_ListOfDirectionData) {
        if (d.INDEX == index) return &d;
    }
    return nullptr;
}

bool StoryManager::IsDoNotSaveStory() const {
    return IsResourcesMode();
}

void StoryManager::AddSelectIndex(int index) {
    if (std::find(m_ListOfSelectIndex.begin(), m_ListOfSelectIndex.end(), index) ==
        m_ListOfSelectIndex.end()) {
        m_ListOfSelectIndex.push_back(index);
    }
}

void StoryManager::AttachSelectLayer(std::vector<VNSelectData> options) {
    OnSelectEvent<UISelect>(Constants::kPREFAB_UI_STORY_SELECT, std::move(options));
}

// A missing text becomes an empty one, which the table readers turn into an empty table with a
// warning.
std::string StoryManager::LoadTable(const std::string& path) const {
    auto text = VNTools::LoadScriptText(path, GetResourcePath());
    return text ? *text : std::string();
}

// Both tables come from the source set at the time of this call. EnterLocalStory and EnterStory
// change the source later without reading the tables again.
void StoryManager::LoadDefaultResources() {
    m_ListOfDirectionData = ReadDirectionTable(LoadTable("Scripts/DIRECTION_SEQ"), "Scripts/DIRECTION_SEQ");
    std::vector<VNSelectData> options = ReadSelectTable(LoadTable("Scripts/SELECT"), "Scripts/SELECT");
    AttachSelectLayer(std::move(options));
    OnBackgroundEvent<UIBackground>(Constants::kPREFAB_UI_STORY_BACKGROUND);
    OnScreenEffectEvent<UIScreenEffect>(Constants::kPREFAB_UI_STORY_SCREEN_EFFECT);
    OnScriptEvent<UIScript>(Constants::kPREFAB_UI_STORY_SCRIPT);
    OnCharacterEvent<UICharacter>(Constants::kPREFAB_UI_STORY_CHARACTER);
    OnIllustEvent<UIIllust>(Constants::kPREFAB_UI_STORY_ILLUST);
    Hide();
}

void StoryManager::LoadStoryData() {
    std::vector<VNStoryData> records;
    if (m_CurrentDirection) {
        const std::string path = "Scripts/Story/" + m_CurrentDirection->DIRECTION_FILE;
        if (auto list = ParseToBundleJson(path)) records = std::move(*list);
        if (records.empty()) Log::Warning("StoryManager: the episode \"" + path + "\" has no records");
    }
    // Set even when nothing was read, so that the records of the episode before cannot be played
    // under the new direction.
    SetListOfStoryData(std::move(records));
}

bool StoryManager::EnterLocalStory() {
    const DirectionData* prologue = nullptr;
    for (const DirectionData& d : m_ListOfDirectionData) {
        // The search stops at the first match: with two Prologue rows, the later one is never
        // played from here.
        if (d.TYPE == DirectionData::kTYPE::Prologue) {
            prologue = &d;
            break;
        }
    }
    if (!prologue) {
        Log::Warning("StoryManager: the direction sequence has no prologue to play");
        return false;
    }
    EnterEpisode(*prologue, VNTools::kRESOURCE_PATH::ResourcesFolder);
    return true;
}

bool StoryManager::EnterStory(const DirectionData& direction) {
    if (IsPlay()) {
        Log::Warning("StoryManager: \"" + direction.DIRECTION_FILE +
                     "\" cannot start while an episode plays");
        return false;
    }
    EnterEpisode(direction, VNTools::kRESOURCE_PATH::AseetBundle);
    return true;
}

// The order matters. The source and the current direction come before LoadStoryData, which builds
// its path from the one and reads through the other. The log is cleared before Play, because
// CheckFollowingData adds lines as records are merged, and clearing afterwards could lose the
// first ones.
void StoryManager::EnterEpisode(const DirectionData& direction, VNTools::kRESOURCE_PATH from) {
    SetResourcePath(from);
    m_CurrentDirection = direction;
    LoadStoryData();
    SoundManager::Instance()->StopBGM();
    GameManager::Instance()->Push<UIStoryOption>(Constants::kPREFAB_UI_STORY_OPTION);
    m_IsReplay = false;
    UILog::ClearLog();
    Play(kSCRIPT_TYPE::Script);
    if (StoryAds* ads = Seam<StoryAds>::Get()) ads->OnEnterEpisode();
}

void StoryManager::FinishEpisode(VNStoryData::kESCAPE escapeType, bool giveUp) {
    // A prologue marker inside the prologue only ends it when the prologue is the local one (played
    // before sign-in); from the content bundle the episode goes on.
    if (escapeType == VNStoryData::kESCAPE::Prologue && m_CurrentDirection &&
        m_CurrentDirection->TYPE == DirectionData::kTYPE::Prologue && !IsResourcesMode()) {
        m_EscapeType = VNStoryData::kESCAPE::None;
        MoveToNext(false);
        return;
    }
    if (giveUp || m_IsReplay || IsDoNotSaveStory()) {
        // Notes where the local prologue was left, whether it was given up or played to its end.
        // It is taken here, before EscapeStory starts the way to DisposeState.
        if (IsResourcesMode()) DataManager::Instance()->PrologueLastIndex = m_Index;
        EscapeStory(giveUp);
        return;
    }
    // Without a request layer there is no server to report the clear to: the episode is left as if
    // it had been cleared before (nothing is saved).
    Log::Message("StoryManager: no server to report the clear of \"" +
                 (m_CurrentDirection ? m_CurrentDirection->DIRECTION_FILE : std::string()) + "\" to");
    EscapeStory(false);
}

void StoryManager::EscapeStory(bool isGiveUp) {
    // A second leave while the fade runs would stack fades and run the exit twice.
    if (m_IsEscaping) return;
    m_IsEscaping = true;
    // Filled now because the fade's callback below resets m_CurrentDirection, while FinishEscape
    // needs the type only after the fade.
    m_Leave = StoryAds::Leave{};
    if (m_CurrentDirection) m_Leave.type = m_CurrentDirection->TYPE;
    m_Leave.isReplay = m_IsReplay;
    m_Leave.giveUp = isGiveUp;
    // The callbacks may run after the manager is gone, so they hold a Ref and check it each time
    // instead of using this.
    Ref<StoryManager> self(this);
    GameManager::Instance()->Push<UIFade>(
        [self](UIFade* fade) {
            StoryManager* sm = self.Get();
            if (!sm) return;
            sm->m_CurrentDirection.reset();
            sm->m_ListOfSelectIndex.clear();
            if (!fade) {  // no fade template: leave at once
                sm->FinishEscape();
                return;
            }
            // The episode is torn down when the fade is disposed, not when it is pushed. Until
            // then m_IsEscaping stays true, which blocks a second leave and hides the end sign.
            fade->SetDisposeCallback([self] {
                if (StoryManager* s = self.Get()) s->FinishEscape();
            });
        },
        Constants::kPREFAB_UI_COMMON_FADE);
}

void StoryManager::LateUpdate() {
    // Taken before the base update, which may switch automatic play off. Comparing both values
    // makes the argument below true only in the frame of that change, and only if an escape marker
    // is set.
    const bool wasAuto = Auto() != kAUTO::None;
    VNScriptManager<StoryManager>::LateUpdate();
    UpdateEndSign(wasAuto && Auto() == kAUTO::None && EscapeType() != VNStoryData::kESCAPE::None);
}

void StoryManager::UpdateEndSign(bool autoStopped) {
    const bool atEnd = IsPlay() && IsResourcesMode() && !m_IsEscaping &&
                       EscapeType() == VNStoryData::kESCAPE::Prologue && m_CurrentDirection &&
                       m_CurrentDirection->TYPE == DirectionData::kTYPE::Prologue && !IsEnableDirection();
    // Keeps a signal that lasts one frame: once set, the flag stays true while the player waits at
    // the end, and it falls back to false as soon as atEnd does.
    m_AutoStoppedAtEnd = atEnd && (m_AutoStoppedAtEnd || autoStopped);
    Node* sign = m_EndSign.Get();
    if (!atEnd) {
        if (sign) sign->Destroy();
        m_EndSign = Ref<Node>();
        return;
    }
    if (!sign) {
        Node* root = GameManager::HasInstance() ? GameManager::Instance()->GetUIRoot() : nullptr;
        sign = Layout::Instantiate(Constants::kPREFAB_UI_STORY_END_SIGN, root);
        // m_EndSign stays empty then, so the next frame at the end tries again.
        if (!sign) return;  // warned by the loader
        m_EndSign = Ref<Node>(sign);
    }
    // Set on each update, not just on creation, because the flag can change while the sign is
    // already up.
    if (Node* autoLine = sign->Find("AutoStopped")) autoLine->SetActive(m_AutoStoppedAtEnd);
}

// Puts the player back to rest and then hands control on. OnLeaveStory comes last, when the escape
// flag is down and the option bar is popped, so a listener that opens another screen finds the
// episode fully closed.
void StoryManager::FinishEscape() {
    m_IsEscaping = false;
    DisposeState();
    Hide();
    // Finishing a fade stops its channel and restores the channel's volume.
    FinishFade(Channel::Music);
    // Both channels have to be silenced before the intro music starts below, since finishing the
    // music fade stops whatever plays on that channel.
    FinishFade(Channel::StoryEffect);
    GameManager::Instance()->Pop<UIStoryOption>();
    // In built-in-resource mode the intro music plays again; the lobby, the diary and the ending
    // screens of the other ways out come with the player's server state.
    if (IsResourcesMode()) SoundManager::Instance()->PlayBGM(SoundManager::kBGM::INTRO);
    // The advertisements may show an interstitial before the screen after the episode.
    if (StoryAds* ads = Seam<StoryAds>::Get()) {
        // The continuation captures nothing: OnLeaveStory is static, so it can still be raised if
        // this manager is gone by the time an advertisement closes.
        ads->OnLeaveEpisode(m_Leave, [] { OnLeaveStory.Raise(); });
    } else {
        OnLeaveStory.Raise();
    }
}

}  // namespace Quillmoth
