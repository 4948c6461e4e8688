// GameComponents.h: registration of every component class of the game with the layout loader (the
// application frame's overlays, the presentation and story layers, the features' screens and the
// start-up component), so every template builds with its components in place. Static libraries drop
// object files nothing refers to, so the game and its tools call this once at start-up; later calls
// do nothing.
// Thread rule: main thread only.
#pragma once

namespace Quillmoth {

void RegisterGameComponents();

}  // namespace Quillmoth
