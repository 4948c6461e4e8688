// StoryManager.h: the story manager: the game's script player.
//
// It plays episodes with the story layers and overrides the player's steps that concern the game:
// music and story effects with their two-second fade-out, the dialogue box's automatic-play check
// before every record, the user name in lines and the story log while merging, the tap filter (only
// while the option bar is the top layer, never during a fade, never on a button or an illustration
// slot), lines by language, finishing every running direction before a skip, and the vibration
// setting. Entering and finishing episodes build on this.
// Thread rule: main thread only.
#pragma once

#include <optional>

#include "app/ClassEvent.h"
#include "data/DirectionData.h"
#include "story/StoryAds.h"
#include "story/VNScriptManager.h"

namespace Quillmoth {

class StoryManager : public VNScriptManager<StoryManager> {
public:
    const char* ClassName() const override { return "StoryManager"; }

    void PlayBGM(const VNSoundData& data) override;
    void PlayEffect(const VNSoundData& data) override;
    void UpdateToNext() override;
    bool CheckFollowingData(VNStoryData& srcData, VNStoryData& dstData, bool isSkip) override;
    bool OnTouchIgnore() override;
    bool OnKeyIgnore() override;
    std::string GetText(const VNScriptData& data) override;
    using VNScriptManager<StoryManager>::GetText;
    void Skip() override;
    // Automatic play changed (a button, or the end of the records): the option bar's mark follows.
    void OnChangedAuto() override;
    bool FinishDirection() override;
    // Reads one episode text ("Scripts/Story/" + name) from the resource mode's source; none when
    // the text is missing or empty.
    std::optional<std::vector<VNStoryData>> ParseToBundleJson(const std::string& path);
    // Copies the vibration setting into the player.
    void UpdateVibrate();

    // ---- the direction sequence, entering and leaving episodes
    // Reads "Scripts/DIRECTION_SEQ" and "Scripts/SELECT" and attaches the story layers in order
    // (choice, background, screen effect, dialogue box, characters, illustrations), all hidden.
    void LoadDefaultResources();
    // Plays the first Prologue row from the built-in resources (the resource mode becomes
    // ResourcesFolder); false when there is none.
    bool EnterLocalStory();
    // Plays an episode of the direction sequence from the content bundles (the resource mode
    // becomes AseetBundle); false, with a warning, while an episode plays.
    bool EnterStory(const DirectionData& direction);
    // The end of an episode: the tap after the last record, or leaving through the option bar.
    void FinishEpisode(VNStoryData::kESCAPE escapeType, bool giveUp) override;
    // Fades out and leaves the episode.
    void EscapeStory(bool isGiveUp);
    const std::vector<DirectionData>& ListOfDirectionData() const { return m_ListOfDirectionData; }
    void SetListOfDirectionData(std::vector<DirectionData> list) { m_ListOfDirectionData = std::move(list); }
    // The first row with that INDEX, or none.
    const DirectionData* GetDirectionData(int index) const;
    const DirectionData* GetCurrentDirectionData() const {
        return m_CurrentDirection ? &*m_CurrentDirection : nullptr;
    }
    void SetCurrentDirection(std::optional<DirectionData> d) { m_CurrentDirection = std::move(d); }
    bool IsReplay() const { return m_IsReplay; }
    // True in built-in-resource mode (nothing is saved on the server then).
    bool IsDoNotSaveStory() const;
    // Records an option taken in this episode (repeats ignored), in the order taken.
    void AddSelectIndex(int index);
    const std::vector<int>& GetSelectIndexs() const { return m_ListOfSelectIndex; }
    // Reads the current direction's episode into the record list (none: no records).
    void LoadStoryData();
    // Raised when an episode has been left (after the fade and any advertisement, Seam<StoryAds>),
    // so the screen that started it can show itself again.
    static inline ClassEvent<> OnLeaveStory;
    // The story manager of the moment reads from the built-in resources (the local prologue, the
    // writers' preview); false while there is none.
    static bool IsResourcesMode();
    // Back to the content bundles, the setting of a signed-in player (a restart makes a new story
    // manager, which starts there too).
    void ResetResourcePath();
    // The player's name as lines show it ("{0}").
    std::string UserName() const;
    // The sign over the local prologue's last record (see LateUpdate); none while it is not shown.
    Node* EndSign() const { return m_EndSign.Get(); }

    static constexpr float kFADE_SECONDS = 2.0f;  // music and story effects fade out over this time
    bool IsFadingBGM() const { return m_BGMFade.IsRunning(); }
    bool IsFadingEffect() const { return m_EffectFade.IsRunning(); }

private:
    enum class Channel { Music, StoryEffect };
    Task FadeOut(Channel channel);
    void FinishFade(Channel channel);
    float SettingVolume(Channel channel) const;
    bool FromResources() const { return IsResourcesMode(); }
    // Reads one table text ("Scripts/DIRECTION_SEQ", "Scripts/SELECT") from the current source.
    std::string LoadTable(const std::string& path) const;
    void AttachSelectLayer(std::vector<VNSelectData> options);
    // Sets the resource mode, reads the episode's records and plays them from the first.
    void EnterEpisode(const DirectionData& direction, VNTools::kRESOURCE_PATH from);
    void FinishEscape();
    // The local prologue ends at its Prologue marker; once that record has finished showing (the
    // player waits on it, or automatic play stopped there), a sign (kPREFAB_UI_STORY_END_SIGN) says
    // the prologue is over and that a touch goes on to signing in, and, when automatic play was on,
    // that it stops here. It goes when the record is left.
    void LateUpdate() override;
    void UpdateEndSign(bool autoStopped);

    TaskHandle m_BGMFade;                              // the music fade-out while it runs
    TaskHandle m_EffectFade;                           // the story effect fade-out while it runs
    std::vector<DirectionData> m_ListOfDirectionData;  // the direction sequence, in table order
    std::optional<DirectionData> m_CurrentDirection;   // the episode being played
    std::vector<int> m_ListOfSelectIndex;              // options taken in this episode, in order
    bool m_IsReplay = false;                           // a replay: not saved
    bool m_IsEscaping = false;                         // the leaving fade runs
    Ref<Node> m_EndSign;                               // the end-of-prologue sign while it shows
    bool m_AutoStoppedAtEnd = false;                   // automatic play stopped at the end marker
    StoryAds::Leave m_Leave;                           // how the episode being left was left
};

}  // namespace Quillmoth
