/*
 * Ties class names to the in-episode component types in the shared registry, where each string
 * must match the name a layout uses for that component.
 */
#include "story/StoryComponents.h"

#include "platform/layout.h"
#include "story/UIDebug.h"
#include "story/UIInputName.h"
#include "story/UILog.h"
#include "story/UILogSlot.h"
#include "story/UISelect.h"
#include "story/UISelectSlot.h"
#include "story/UISelectTimer.h"
#include "story/UIStoryLogo.h"
#include "story/UIStoryOption.h"

namespace Quillmoth {

void RegisterStoryComponents() {
    static bool done = false;
    if (done) return;
    // Set before the registrations and never cleared, so later calls leave the registry alone.
    done = true;
    auto& r = ComponentRegistry::Instance();
    r.Register<UIStoryOption>("UIStoryOption");
    r.Register<UILog>("UILog");
    r.Register<UILogSlot>("UILogSlot");
    r.Register<UIStoryLogo>("UIStoryLogo");
    r.Register<UIDebug>("UIDebug");
    r.Register<UISelect>("UISelect");
    r.Register<UISelectSlot>("UISelectSlot");
    r.Register<UISelectTimer>("UISelectTimer");
    r.Register<UIInputName>("UIInputName");
}

}  // namespace Quillmoth
