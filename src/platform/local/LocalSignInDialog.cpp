/*
 * Builds the sign-in panel out of plain boxes, labels and buttons, and passes taps and frames on
 * to callbacks without knowing what they do. Two lifetimes are kept apart: the component's node,
 * made by Create, stays and runs the step from Update, while the panel under it is built by Open
 * and destroyed by Close. Closing the dialog therefore does not stop the frame step.
 */
#include "platform/local/LocalSignInDialog.h"

#include "platform/button.h"
#include "platform/engine.h"
#include "platform/label.h"
#include "platform/local/LocalOverlay.h"
#include "platform/sprite.h"
#include "platform/touch.h"
#include "platform/widget.h"

namespace Quillmoth {

namespace {

Node* AddBox(Node* parent, const char* name, Vec2 pos, Vec2 size, Color colour, int depth) {
    return LocalOverlay::AddBox(parent, name, pos, size, colour, depth)->GetNode();
}

using LocalOverlay::AddLabel;

// The touch area has the same size as the drawn box, so the two must be changed together. The box
// is at depth 2 to lie over the frame at 1, and its text at 3.
Node* AddButton(Node* parent, const char* name, Vec2 pos, const std::string& text, Color colour,
                std::function<void()> onClick) {
    Node* b = AddBox(parent, name, pos, {520, 96}, colour, 2);
    AddLabel(b, "Text", {0, 0}, text, 30, {1, 1, 1, 1}, 3);
    b->AddComponent<TouchArea>()->SetSize({520, 96});
    b->AddComponent<Button>()->AddOnClick(std::move(onClick));
    return b;
}

}  // namespace

LocalSignInDialog* LocalSignInDialog::Create(std::function<void()> step) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    Node* node = engine->GetScene().CreateNode("LocalSignInDialog");
    // The owner's queued answers depend on this node's updates, so it is marked to outlive a scene
    // restart.
    node->SetSurviveRestart(true);
    auto* dialog = node->AddComponent<LocalSignInDialog>();
    dialog->m_Step = std::move(step);
    return dialog;
}

void LocalSignInDialog::Open(const std::string& providerName, const std::vector<std::string>& accounts,
                             std::function<void(int)> onPick, std::function<void()> onCancel) {
    // Removes a panel still shown, so there is never more than one.
    Close();
    Node* root = GetNode();
    if (!root) return;
    Scene& scene = root->GetScene();
    UIEventSystem::Ensure(scene);  // the buttons take touches in any scene
    Node* panelNode = scene.CreateNode("Panel", root);
    panelNode->AddComponent<Panel>()->SetDepth(kDEPTH);
    // The backdrop takes every touch, so nothing of the game under it reacts.
    Node* back = AddBox(panelNode, "Backdrop", {0, 0}, {720, 1280}, {0, 0, 0, 0.6f}, 0);
    back->AddComponent<TouchArea>()->SetSize({720, 1280});
    AddBox(panelNode, "Frame", {0, 20}, {600, 760}, {0.96f, 0.96f, 0.98f, 1}, 1);
    AddLabel(panelNode, "Title", {0, 330}, "Sign in with " + providerName, 36, {0.1f, 0.1f, 0.14f, 1}, 2);
    AddLabel(panelNode, "Notice", {0, 270}, "Desktop test accounts", 24, {0.4f, 0.42f, 0.48f, 1}, 2);
    // Accounts past kMAX_ACCOUNTS get no button. The three rows lie at y 160, 40 and -80, which
    // leaves room for Cancel at -260; a fourth at -200 would overlap it, the buttons being 96
    // high.
    const int count = std::min<int>(static_cast<int>(accounts.size()), kMAX_ACCOUNTS);
    for (int i = 0; i < count; ++i) {
        const std::string name = "Account" + std::to_string(i);
        AddButton(panelNode, name.c_str(), AccountPosition(i), accounts[static_cast<size_t>(i)],
                  {0.22f, 0.42f, 0.8f, 1}, [onPick, i] {
                      if (onPick) onPick(i);
                  });
    }
    AddButton(panelNode, "Cancel", CancelPosition(), "Cancel", {0.5f, 0.5f, 0.55f, 1},
              [onCancel = std::move(onCancel)] {
                  if (onCancel) onCancel();
              });
    m_Panel = panelNode;
    m_Open = true;
    m_ProviderName = providerName;
}

// Can be called with no panel open, and then just resets the fields.
void LocalSignInDialog::Close() {
    if (Node* panel = m_Panel.Get()) panel->GetScene().Destroy(panel);
    m_Panel.Reset();
    m_Open = false;
    m_ProviderName.clear();
}

void LocalSignInDialog::Update() {
    if (m_Step) {
        auto step = m_Step;  // the step may close or destroy the dialog
        step();
    }
}

}  // namespace Quillmoth
