// AppComponents.h: registration of the application frame's component classes with the layout
// loader (the common overlays, the start-up component and the title screen), so their templates
// build with their components in place. Static libraries drop object files nothing refers to, so the
// game and its tools call this once at start-up; later calls do nothing.
// Thread rule: main thread only.
#pragma once

namespace Quillmoth {

void RegisterAppComponents();

}  // namespace Quillmoth
