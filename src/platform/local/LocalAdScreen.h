// LocalAdScreen.h: what the desktop advertisement stand-in (LocalAds.h) draws, with the game's own
// widgets: for an interstitial or a rewarded video a full-screen layer over the game (it takes every
// touch) with the unit's kind, a countdown and a close button that appears once the ad may be
// closed; for a banner a black strip at the bottom centre of the screen.
// Thread rule: main thread only.
#pragma once

#include <functional>

#include "platform/ads.h"
#include "platform/scene.h"

namespace Quillmoth {

class Label;
class Button;

class LocalAdScreen {
public:
    static constexpr int kDEPTH = 30000;          // above every layer of the game
    static constexpr float kBANNER_HEIGHT = 100;  // design units

    // Builds the layer in the current engine's scene; `onClose` runs when the close button is tapped.
    LocalAdScreen(kAD_FORMAT format, std::function<void()> onClose);
    ~LocalAdScreen();
    LocalAdScreen(const LocalAdScreen&) = delete;
    LocalAdScreen& operator=(const LocalAdScreen&) = delete;

    // The countdown: `secondsLeft` of the video (0 when over), whether the reward was earned, and
    // whether the close button shows.
    void Update(double secondsLeft, bool rewardEarned, bool closeShown);
    bool IsCloseShown() const { return m_CloseShown; }
    // The close button's centre in design units.
    static Vec2 ClosePosition() { return {280, 560}; }
    Node* Root() const { return m_Root.Get(); }
    void SetVisible(bool visible);

private:
    kAD_FORMAT m_Format;
    Ref<Node> m_Root;        // the layer
    Ref<Label> m_Countdown;  // the countdown line
    Ref<Node> m_Close;       // the close button
    bool m_CloseShown = false;
};

}  // namespace Quillmoth
