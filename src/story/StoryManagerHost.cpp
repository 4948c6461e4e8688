/*
 * Answers the presentation layers by asking StoryManager and GameManager at the moment of each
 * call, and keeps no state of its own. A picture tap passes a chain of early returns before it may
 * move the story.
 */
#include "story/StoryManagerHost.h"

#include "app/GameManager.h"
#include "app/UIFade.h"
#include "story/StoryManager.h"
#include "story/UIScript.h"
#include "story/UIStoryOption.h"

namespace Quillmoth {

bool StoryManagerHost::IsBuiltInResources() const {
    return StoryManager::IsResourcesMode();
}

bool StoryManagerHost::IsTyping() const {
    return StoryManager::HasInstance() && StoryManager::Instance()->GetIsScriptDirection();
}

void StoryManagerHost::OnChar6Shown() {
    if (GameManager::HasInstance())
        GameManager::Instance()->Notify<UIScript>(UIScript::kNOTIFY::UpdateChar6Position);
}

void StoryManagerHost::OnIllustTouched() {
    if (!StoryManager::HasInstance()) return;
    StoryManager* story = StoryManager::Instance();
    if (story->Auto() != kAUTO::None) return;
    const auto state = story->State();
    if (state != StoryManager::kSTATE::Talk && state != StoryManager::kSTATE::SelectTalk) return;
    // Without a GameManager the layer test is skipped and the tap still counts.
    if (GameManager::HasInstance()) {
        GameManager* gm = GameManager::Instance();
        if (!gm->IsTop<UIStoryOption>() || gm->IsTop<UIFade>()) return;
    }
    // One tap does one thing: it completes running directions, and a later tap moves on.
    if (story->IsEnableDirection()) {
        story->FinishDirection();
        return;
    }
    if (!story->MoveToNext(false)) story->FinishEpisode(story->EscapeType(), false);
}

}  // namespace Quillmoth
