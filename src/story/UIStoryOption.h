// UIStoryOption.h: the option bar shown over an episode: automatic play, skip, the story log and
// leaving the episode.
//
// The script player lets a tap through only while this bar is the top layer, so that a tap on
// another screen over the story (the log, a popup, the logo) never advances it. The bar takes the
// back key: it asks before leaving the episode, and leaving never reports a clear (the story manager
// finishes the episode as given up).
//
// Buttons: automatic play toggles between None and Fast and shows the automatic mark exactly while
// automatic play is on; skip asks the story manager to skip ahead; log opens the story log; leave
// does what the back key does. In built-in-resource mode (the local prologue, the writers' preview)
// there is nothing to leave to: the leave and skip buttons are hidden and the back key does nothing.
// Skip is offered only once the player has finished the story at least once.
// Layout: the leave button keeps its place at the left; automatic play, skip and log stand in that
// order at the right, packed from the right edge (rightEdge, the bar's local x) with buttonGap
// units between neighbours, so a hidden button leaves no hole. The bar's row stays above the
// dialogue box's highest place (the box under a floating character, UIScript's
// boxPositionForChar6), name plate included.
// Template: Prefabs/UI/Story/UIStoryOption. Fields: rootOfEscapeButton, rootOfSkip, rootOfAutoMark
// (nodes), buttonOfAuto, buttonOfSkip, buttonOfLog, buttonOfEscape (buttons), rightEdge,
// buttonGap (units).
// Thread rule: main thread only.
#pragma once

#include "app/SLayer.h"

namespace Quillmoth {

class Button;

class UIStoryOption : public SLayer {
public:
    QM_NESTED_ENUM(kNOTIFY, RefreshAuto = 0)
    static constexpr int kTEXT_LEAVE_EPISODE = 1507;  // content text of the "leave the episode?" question

    const char* ClassName() const override { return "UIStoryOption"; }
    void BindFields(FieldBinder& b) override;

    // Layer set-up (takes the back key, can be the top layer), the automatic mark, and which of the
    // leave and skip buttons are offered.
    void Initialization() override;
    void Notify(Enum value) override;
    // Shows the automatic mark exactly while automatic play is on.
    void RefreshAuto();
    // Places the shown buttons of the right group (automatic play, skip, log) from the right edge.
    void LayoutBar();
    void OnTouchAuto();
    void OnTouchSkip();
    void OnTouchLog();
    // The back key and the leave button: asks before leaving (nothing in built-in-resource mode).
    void OnEscapeEvent() override;

    Node* RootOfEscapeButton() const { return m_RootOfEscapeButton.Get(); }
    Node* RootOfSkip() const { return m_RootOfSkip.Get(); }
    Node* RootOfAutoMark() const { return m_RootOfAutoMark.Get(); }

protected:
    void Awake() override;
    // How many times the player has finished the whole story (the story data's ROUND). The player's
    // story data arrives with the server state; until then no play-through counts as finished, so
    // this is 0 and skipping is not offered.
    virtual int FinishedRoundCount() const { return 0; }

private:
    Ref<Node> m_RootOfEscapeButton;  // the leave button's node
    Ref<Node> m_RootOfSkip;          // the skip button's node
    Ref<Node> m_RootOfAutoMark;      // shown while automatic play is on
    Ref<Button> m_ButtonOfAuto;      // toggles automatic play
    Ref<Button> m_ButtonOfSkip;      // skips ahead
    Ref<Button> m_ButtonOfLog;       // opens the story log
    Ref<Button> m_ButtonOfEscape;    // leaves the episode (asks first)
    float m_RightEdge = 348.0f;      // bar-local x of the right group's right edge
    float m_ButtonGap = 7.0f;        // units between two neighbouring buttons
};

}  // namespace Quillmoth
