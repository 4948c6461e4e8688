/*
 * Draws a simulated ad from the engine's nodes and widgets, and keeps references to the few it
 * must change later. The constructor builds either the banner strip or the full-screen layer once;
 * after that Update alters only the countdown text and the close button, and SetVisible switches
 * the root on or off. No timing is kept here: the caller passes in the seconds left and whether
 * closing is allowed, and learns of a tap through the callback.
 */
#include "platform/local/LocalAdScreen.h"

#include <cmath>
#include <string>

#include "platform/button.h"
#include "platform/engine.h"
#include "platform/label.h"
#include "platform/local/LocalOverlay.h"
#include "platform/sprite.h"
#include "platform/touch.h"
#include "platform/widget.h"

namespace Quillmoth {

namespace {

using LocalOverlay::AddBox;
using LocalOverlay::AddLabel;

const char* Title(kAD_FORMAT format) {
    return format == kAD_FORMAT::Rewarded ? "Rewarded video" : "Interstitial";
}

}  // namespace

LocalAdScreen::LocalAdScreen(kAD_FORMAT format, std::function<void()> onClose) : m_Format(format) {
    Engine* engine = Engine::Current();
    // With no engine the object stays empty: m_Root, m_Countdown and m_Close are never set, so the
    // other methods check each reference before using it.
    if (!engine) return;
    Scene& scene = engine->GetScene();
    Node* root = scene.CreateNode("LocalAdScreen");
    m_Root = root;
    auto* panel = root->AddComponent<Panel>();
    if (format == kAD_FORMAT::Banner) {
        panel->SetDepth(kDEPTH - 1);
        // The layout is centred on the origin and 1280 high, so the bottom edge is -640 and the
        // strip's centre is -640 + 100 / 2 = -590.
        const float y = -640 + kBANNER_HEIGHT / 2;
        AddBox(root, "Strip", {0, y}, {720, kBANNER_HEIGHT}, {0, 0, 0, 1}, 0);
        AddBox(root, "Frame", {0, y}, {640, kBANNER_HEIGHT - 16}, {0.18f, 0.2f, 0.26f, 1}, 1);
        AddLabel(root, "Text", {0, y}, "Test banner", 28, {0.85f, 0.88f, 0.95f, 1}, 2);
        return;
    }
    panel->SetDepth(kDEPTH);
    UIEventSystem::Ensure(scene);  // the close button takes touches in any scene
    // The backdrop takes every touch, so nothing of the game under it reacts.
    TexturedWidget* back = AddBox(root, "Backdrop", {0, 0}, {720, 1280}, {0.06f, 0.07f, 0.1f, 1}, 0);
    back->GetNode()->AddComponent<TouchArea>()->SetSize({720, 1280});
    AddBox(root, "Video", {0, 80}, {640, 360}, {0.22f, 0.3f, 0.45f, 1}, 1);
    AddLabel(root, "Kind", {0, 80}, Title(format), 40, {1, 1, 1, 1}, 2);
    AddLabel(root, "Notice", {0, 420}, "Test advertisement", 30, {0.7f, 0.74f, 0.82f, 1}, 2);
    m_Countdown = AddLabel(root, "Countdown", {0, -200}, "", 34, {1, 0.86f, 0.4f, 1}, 2);

    // The button's touch area sits on its widget's node, so it is above the backdrop's.
    Node* close = AddBox(root, "Close", ClosePosition(), {88, 88}, {0.9f, 0.9f, 0.92f, 1}, 3)->GetNode();
    AddLabel(close, "Mark", {0, 0}, "X", 40, {0.1f, 0.1f, 0.12f, 1}, 4);
    close->AddComponent<TouchArea>()->SetSize({88, 88});
    close->AddComponent<Button>()->AddOnClick([onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    // Hidden to match m_CloseShown, which starts false; Update acts only on a change, so the two
    // must begin equal.
    close->SetActive(false);
    m_Close = close;
}

LocalAdScreen::~LocalAdScreen() {
    if (Node* root = m_Root.Get()) root->GetScene().Destroy(root);
}

void LocalAdScreen::SetVisible(bool visible) {
    if (Node* root = m_Root.Get()) root->SetActive(visible);
}

void LocalAdScreen::Update(double secondsLeft, bool rewardEarned, bool closeShown) {
    if (m_Format == kAD_FORMAT::Banner) return;
    if (Label* l = m_Countdown.Get()) {
        std::string text;
        // Rounds up, so the count reaches 0 only at the end: 4.2 seconds left shows 5, 0.1 shows
        // 1, and 0 gives "Ad over".
        const int whole = static_cast<int>(std::ceil(secondsLeft));
        if (m_Format == kAD_FORMAT::Rewarded) {
            text = rewardEarned ? "Reward earned" : "Reward in " + std::to_string(whole) + " s";
        } else {
            text = whole > 0 ? "Ends in " + std::to_string(whole) + " s" : "Ad over";
        }
        l->SetText(text);
    }
    if (closeShown != m_CloseShown) {
        m_CloseShown = closeShown;
        if (Node* c = m_Close.Get()) c->SetActive(closeShown);
    }
}

}  // namespace Quillmoth
