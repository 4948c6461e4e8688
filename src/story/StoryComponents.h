// StoryComponents.h: registration of the in-episode screens' component classes with the layout
// loader: the option bar, the story log and its slots, the episode logo, the debug view, and the
// choice layer with its option buttons and its timer, and the name popup.
//
// Static libraries drop object files nothing refers to, so the composition root calls this from
// RegisterGameComponents() once at start-up; calling it again does nothing.
// Thread rule: main thread only.
#pragma once

namespace Quillmoth {

void RegisterStoryComponents();

}  // namespace Quillmoth
