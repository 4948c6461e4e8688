// LocalOverlay.h: the few drawing pieces the desktop stand-ins' own screens are made of (the
// simulated advertisement, the provider sign-in dialog): a plain coloured box and a centred label.
// Thread rule: main thread only.
#pragma once

#include <string_view>

#include "platform/geometry.h"
#include "platform/label.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/widget.h"

namespace Quillmoth::LocalOverlay {

// A box of one colour under `parent`, its centre at `pos`.
TexturedWidget* AddBox(Node* parent, const char* name, Vec2 pos, Vec2 size, Color colour, int depth);
// A centred label under `parent`.
Label* AddLabel(Node* parent, const char* name, Vec2 pos, std::string_view text, int size, Color colour,
                int depth);

}  // namespace Quillmoth::LocalOverlay
