// PresentationComponents.h: registration of the story layers' component classes with the layout
// loader (templates name them in their "components" lists).
//
// The game calls RegisterPresentationComponents() once at start-up, before the first story
// template is built; tests call it in their set-up. Calling it again does nothing.
// Thread rule: main thread only.
#pragma once

namespace Quillmoth {

void RegisterPresentationComponents();

}  // namespace Quillmoth
