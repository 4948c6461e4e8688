// AppComponents.h: registration of the application frame's component classes (the common overlays)
// with the layout loader, so their templates build with their components in place. Static libraries
// drop object files nothing refers to, so the composition root (game/GameComponents.h) calls this
// with the other layers' registrations; later calls do nothing.
// Thread rule: main thread only.
#pragma once

namespace Quillmoth {

void RegisterAppComponents();

}  // namespace Quillmoth
