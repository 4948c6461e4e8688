// StoryManagerHost.h: the story's answer to its presentation layers (presentation/StoryHost.h),
// from the story manager of the moment (none, while no story manager exists, for every question).
// Thread rule: main thread only.
#pragma once

#include "presentation/StoryHost.h"

namespace Quillmoth {

class StoryManagerHost final : public StoryHost {
public:
    bool IsBuiltInResources() const override;
    bool IsTyping() const override;
    // Tells the dialogue box (UIScript) to follow the sixth character.
    void OnChar6Shown() override;
    // A tap on the picture, under the rules of a tap on the story: ignored in automatic play, while
    // the story takes no taps, while the option bar is not the top layer or a fade is; else it
    // finishes the directions, or goes on to the next record (finishing the episode at its end).
    void OnIllustTouched() override;
};

}  // namespace Quillmoth
