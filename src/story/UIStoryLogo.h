// UIStoryLogo.h: the title animation played before an episode starts: the logo of the episode's
// kind, the scene number (main episodes), and the episode's name on a coloured plate.
//
// The layout holds one logo per kind (EpisodeLogo: the kind, the logo's node and its animation).
// UpdateUI shows the logo of the direction's kind and plays its animation; the animation raises
// "EndAnimationEvent" at its end, which runs the callback (the story manager starts the episode
// there) and pops the logo 0.1 seconds later. The callback runs once whatever the animation does.
// A kind the layout has no logo for (or a logo without an animation) is not waited for: the
// callback runs and the logo pops at once, so entering an episode never hangs on the logo.
// Scene numbers are written with two digit sprites ("imagefont_" + digit); a number beyond 99 shows
// 99 and a negative one 00, so the sprites are never indexed past the two the layout has.
// Template: Prefabs/UI/Story/UIStoryLogo. Fields: listEpisodeLogo (records EPISODE_TYPE, LOGO,
// LOGO_ANIMATION), arraySpriteFont (two sprites: tens, ones), labelEpisodeName (label),
// spriteOfNameBG (sprite).
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "app/SLayer.h"
#include "data/DirectionData.h"
#include "platform/animation.h"
#include "platform/label.h"
#include "platform/sprite.h"
#include "platform/task.h"

namespace Quillmoth {

class UIStoryLogo : public SLayer {
public:
    struct EpisodeLogo {
        DirectionData::kTYPE EPISODE_TYPE = DirectionData::kTYPE::Prologue;  // the kind it is shown for
        Ref<Node> LOGO;                                                      // the logo's node
        Ref<Animation> LOGO_ANIMATION;                                       // plays the logo in
        static void Bind(FieldBinder& b, EpisodeLogo& e);
    };
    static constexpr float kPOP_DELAY = 0.1f;                       // seconds from the end to the pop
    static constexpr const char* kEND_EVENT = "EndAnimationEvent";  // the animation event at the end

    const char* ClassName() const override { return "UIStoryLogo"; }
    void BindFields(FieldBinder& b) override;

    // Layer set-up; every logo hidden; the episode-intro story effect.
    void Initialization() override;
    // Shows the logo of the direction's kind; `callback` runs when its animation ends.
    void UpdateUI(const DirectionData& data, std::function<void()> callback);
    // The end of the logo animation: the callback, then the pop 0.1 seconds later.
    void EndAnimationEvent();

    // The name plate colour of a kind; none for a Prologue (it keeps the layout's colour).
    static std::optional<Color> NameColor(DirectionData::kTYPE type);
    // The number the two digit sprites show for a scene number (0 to 99).
    static int ShownSceneNumber(int sceneNumber);

    const std::vector<EpisodeLogo>& ListEpisodeLogo() const { return m_ListEpisodeLogo; }
    const std::vector<Ref<Sprite>>& ArraySpriteFont() const { return m_ArraySpriteFont; }
    Label* LabelEpisodeName() const { return m_LabelEpisodeName.Get(); }
    Sprite* SpriteOfNameBG() const { return m_SpriteOfNameBG.Get(); }

protected:
    void Awake() override;

private:
    // Runs the callback once, then pops now or kPOP_DELAY seconds later.
    void Finish(bool popNow);
    // Pops this logo now.
    void PopStoryLogo();
    Task PopStoryLogoLater();

    std::vector<EpisodeLogo> m_ListEpisodeLogo;  // one logo per kind (layout data)
    std::vector<Ref<Sprite>> m_ArraySpriteFont;  // the scene number's digits: tens, ones
    Ref<Label> m_LabelEpisodeName;               // the episode's name
    Ref<Sprite> m_SpriteOfNameBG;                // the name's plate, coloured by kind
    std::function<void()> m_EndCallback;         // run once at the end of the animation
    TaskHandle m_PopTask;                        // the pending pop
    bool m_IsEnded = false;                      // the end was reached (callback run, pop pending)
};

}  // namespace Quillmoth
