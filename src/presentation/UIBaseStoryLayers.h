// UIBaseStoryLayers.h: what the script player asks of each presentation layer.
//
// One base class per layer kind; the concrete layers (background, characters, illustrations,
// screen effects) derive from these. Every UpdateUI with an end callback calls it exactly once when
// the layer's direction for that step ends, at once when there is nothing to present (see
// UIBaseVNLayer.h). Records are passed by reference: in automatic play the player writes a
// 1-second duration into a record's endless effects before handing it over, and the record keeps it.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <vector>

#include "presentation/UIBaseBackground.h"
#include "presentation/UIBaseCharacter.h"
#include "presentation/UIBaseIllust.h"
#include "presentation/UIBaseScreenEffect.h"
#include "presentation/UIBaseVNLayer.h"
#include "story/VNStoryData.h"

namespace Quillmoth {

// UIBaseCharacter (the character layer, with its full behaviour) is in UIBaseCharacter.h.
// UIBaseBackground and UIBaseScreenEffect (with their full behaviour) are in their own headers.
// UIBaseIllust (the illustration layer, with its full behaviour) is in UIBaseIllust.h.

}  // namespace Quillmoth
