// StoryHost.h: what the story's presentation layers ask of the story that plays them. The story
// sits above the presentation layer, so it implements this (story/StoryManagerHost.h) and the
// composition root installs it as Seam<StoryHost> (platform/Seam.h). Without one, pictures come
// from the bundles, no line is typing, and taps on pictures and character moves tell nobody.
// Thread rule: main thread only.
#pragma once

namespace Quillmoth {

class StoryHost {
public:
    virtual ~StoryHost() = default;
    // Whether the story's pictures come from the built-in resources (else from the content bundles).
    virtual bool IsBuiltInResources() const = 0;
    // Whether the dialogue box is typing a line (the speaking character's mouth moves meanwhile).
    virtual bool IsTyping() const = 0;
    // The sixth character came on screen: the dialogue box places itself for it.
    virtual void OnChar6Shown() = 0;
    // The player tapped the illustration (UIIllustSlot.h says what the story does then).
    virtual void OnIllustTouched() = 0;
};

}  // namespace Quillmoth
