// UIBaseIllust.h: the illustration layer: the illustrations, cut-scenes and videos of a story step,
// above the characters, one pooled slot per picture name.
//
// UpdateUI(list, endCallback):
//  1. keeps the end callback;
//  2. an empty list hides the layer, gives every slot back and calls the callback before UpdateUI
//     returns;
//  3. otherwise the layer directs and shows; each record, in list order, goes to the slot that
//     shows the same IMAGE_NAME, or to a new slot from the pool (under the layer's node, appended
//     to the list, drawn above the slots before it). Slots the list does not name stay as they are,
//     so a picture named twice in one step shares one slot, and a picture named again in a later
//     step keeps its slot, its loaded picture and whatever its last effect left;
//  4. a completion check runs every frame, the first time at once: when no slot is in progress, a
//     step that showed a video gives every slot back and hides the layer, then the direction ends
//     and the callback runs.
// FinishDirection does nothing while the layer is idle or while a slot holds a video (a video plays
// to its end). Otherwise every slot still in progress jumps to its effect's early state, then the
// step ends as in 4.
// The direction state, and the slots of a step that ended with a video, are cleared before the
// callback runs: the callback may start the next step at once.
//
// A video that cannot be loaded ends at once (UIBaseIllustSlot.h); a video cut off by the layer
// being hidden counts as ended too, and its slots are given back when the next step comes.
// Slots come from the pool of UIBaseIllustSlot built from m_PathOfIllustPrefab, one instance, when
// the layer is initialised (or on first use).
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/VNStoryData.h"
#include "presentation/UIBaseIllustSlot.h"
#include "presentation/UIBaseVNLayer.h"

namespace Quillmoth {

class UIBaseIllust : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseIllust"; }
    void BindFields(FieldBinder& b) override;  // "pathOfIllustPrefab"

    // Gives every slot back, then the layer's own disposal.
    void DisposeObject() override;
    // The story-layer initialisation, then the slot pool (unless one exists).
    void Initialization() override;
    void FinishDirection() override;
    // An empty list hides the layer and ends at once (see the top of this file).
    virtual void UpdateUI(std::vector<VNIllustData>& list, std::function<void()> endCallback);
    // When a slot holds a video: gives every slot back and hides the layer.
    void CheckVideo();

    // The slots on screen, in order of creation.
    const std::vector<Ref<UIBaseIllustSlot>>& Slots() const { return m_List; }
    const std::string& PathOfIllustPrefab() const { return m_PathOfIllustPrefab; }
    void SetPathOfIllustPrefab(std::string path) { m_PathOfIllustPrefab = std::move(path); }

protected:
    // Builds the slot pool once.
    void CreateSlotPool();
    // Gives every slot back to the pool.
    void DisposeSlots();
    // The slot showing `imageName`, or none.
    UIBaseIllustSlot* FindSlot(const std::string& imageName) const;
    bool AnyVideo() const;
    int CountInProgress() const;
    // The completion check (step 4 above).
    Task CheckProgress();
    // Step 4's end: the video rule, then the direction ends and the callback runs.
    void CompleteDirection();

    std::string m_PathOfIllustPrefab;           // template the slot pool is made from
    std::vector<Ref<UIBaseIllustSlot>> m_List;  // slots now on screen, in order of creation
};

}  // namespace Quillmoth
