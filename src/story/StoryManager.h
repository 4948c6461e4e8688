// StoryManager.h: the story manager: plays episodes with the story layers.
//
// Start-up and restart only dispose it; the script player and the episode flow come with the story
// issues of this wave.
// Thread rule: main thread only.
#pragma once

#include "app/Singleton.h"

namespace Quillmoth {

class StoryManager : public SingletonGameObject<StoryManager> {
public:
    const char* ClassName() const override { return "StoryManager"; }
};

}  // namespace Quillmoth
