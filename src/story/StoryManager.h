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
    std::string GetText(const VNScriptData& data) override;
    using VNScriptManager<StoryManager>::GetText;
    void Skip() override;
    bool FinishDirection() override;
    // Reads one episode text ("Scripts/Story/" + name) from the source VNTools says; none when the
    // text is missing or empty.
    std::optional<std::vector<VNStoryData>> ParseToBundleJson(const std::string& path);
    // Copies the vibration setting into the player.
    void UpdateVibrate();
    // The player's name as lines show it ("{0}").
    std::string UserName() const;

    static constexpr float kFADE_SECONDS = 2.0f;  // music and story effects fade out over this time
    bool IsFadingBGM() const { return m_BGMFade.IsRunning(); }
    bool IsFadingEffect() const { return m_EffectFade.IsRunning(); }

private:
    enum class Channel { Music, StoryEffect };
    Task FadeOut(Channel channel);
    void FinishFade(Channel channel);
    float SettingVolume(Channel channel) const;
    bool FromResources() const;

    TaskHandle m_BGMFade;     // the music fade-out while it runs
    TaskHandle m_EffectFade;  // the story effect fade-out while it runs
};

}  // namespace Quillmoth
