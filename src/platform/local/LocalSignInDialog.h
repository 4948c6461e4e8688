// LocalSignInDialog.h: what the desktop sign-in stand-in (LocalProviderSignIn.h) puts on screen,
// with the game's own widgets: a panel over the game (it takes every touch) naming the provider,
// one button per test account and a Cancel button. The component also carries the stand-in's frame
// step: while it exists, every frame it hands the stand-in its turn (answers due, the simulated
// player's choice), so the stand-in's answers reach the game on the frame loop.
// Thread rule: main thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace Quillmoth {

class LocalSignInDialog : public Component {
public:
    static constexpr int kDEPTH = 30100;  // above every layer of the game and the ad stand-in
    static constexpr int kMAX_ACCOUNTS = 3;

    const char* ClassName() const override { return "LocalSignInDialog"; }

    // Builds the node and the component in the current engine's scene (none without an engine);
    // `step` runs once per frame until the node is destroyed.
    static LocalSignInDialog* Create(std::function<void()> step);

    // Shows the dialog for `providerName` with `accounts` (labels, at most kMAX_ACCOUNTS); `onPick`
    // gets the index of the account tapped, `onCancel` runs for Cancel.
    void Open(const std::string& providerName, const std::vector<std::string>& accounts,
              std::function<void(int)> onPick, std::function<void()> onCancel);
    void Close();
    bool IsOpen() const { return m_Open; }
    const std::string& ProviderName() const { return m_ProviderName; }

    // Where the buttons are, in design units (for scripted touches).
    static Vec2 AccountPosition(int index) { return {0, 160.0f - 120.0f * static_cast<float>(index)}; }
    static Vec2 CancelPosition() { return {0, -260}; }

protected:
    void Update() override;

private:
    std::function<void()> m_Step;
    Ref<Node> m_Panel;  // the visible part, built when first opened
    bool m_Open = false;
    std::string m_ProviderName;
};

}  // namespace Quillmoth
