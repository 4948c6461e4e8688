// UILog.h: the story log: every line shown in the episode so far, with the speaker's face and name.
//
// The line store is class-wide and lives for the whole run: the dialogue box adds every line it
// shows and the story manager every record merged while skipping or resuming; the story manager
// empties it (Clear) whenever an episode is entered. The first line stored for an index stays, and
// insertion order is kept, so a line seen twice (a skip over lines already shown) is listed once.
//
// The screen: opening it takes one log slot (UILogSlot) per stored line from the slot pool, under
// the scroll view's content, top to bottom in insertion order, each slot's top at the previous
// slot's bottom; then the scroll view goes to its end, so the newest line shows first (the panel
// under the list is opaque: the dialogue does not show through it). Closing it (the back key, the close
// button) pops only the log; the slots go back to the pool when the log is disposed.
// Template: Prefabs/UI/Story/UILog. Fields: scrollView (scroll view), buttonOfClose (button).
// Thread rule: main thread only.
#pragma once

#include <unordered_set>
#include <utility>
#include <vector>

#include "app/SLayer.h"
#include "data/VNStoryData.h"
#include "platform/scrollview.h"
#include "story/UILogSlot.h"

namespace Quillmoth {

class Button;

class UILog : public SLayer {
public:
    using LineList = std::vector<std::pair<int, VNScriptData>>;  // (record INDEX, line), in order

    const char* ClassName() const override { return "UILog"; }
    void BindFields(FieldBinder& b) override;

    // ---- the class-wide line store
    // Adds the line under `index` unless that index is present already.
    static void AddLog(int index, const VNScriptData& data);
    static const LineList& Lines() { return m_DicOfLog; }
    // Empties the store (at every episode start).
    static void Clear();
    static void ClearLog() { Clear(); }

    // ---- the screen
    // Layer set-up, the slot pool (one instance to start), and one slot per stored line.
    void Initialization() override;
    // Closes the log only.
    void OnEscapeEvent() override;
    // Gives every slot back to the pool.
    void DisposeObject() override;

    const std::vector<Ref<UILogSlot>>& ListOfLog() const { return m_ListOfLog; }
    ScrollView* GetScrollView() const { return m_ScrollView.Get(); }

protected:
    void Awake() override;

private:
    void BuildSlots();
    void ReleaseSlots();

    static inline LineList m_DicOfLog;                   // the class-wide store, in insertion order
    static inline std::unordered_set<int> m_IndexOfLog;  // the indices present in m_DicOfLog

    Ref<ScrollView> m_ScrollView;             // the list's scroll view; slots go under its content node
    Ref<Button> m_ButtonOfClose;              // closes the log
    std::vector<Ref<UILogSlot>> m_ListOfLog;  // slots shown, top to bottom
};

}  // namespace Quillmoth
