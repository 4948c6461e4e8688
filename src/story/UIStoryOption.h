// UIStoryOption.h: the option bar shown over an episode (automatic play, skip, log, leave).
//
// The script player lets a tap through only while this bar is the top layer, so that a tap on
// another screen over the story never advances it. The bar's buttons and their actions come with
// the in-episode screens of this wave.
// Thread rule: main thread only.
#pragma once

#include "app/SObject.h"

namespace Quillmoth {

class UIStoryOption : public SLayer {
public:
    const char* ClassName() const override { return "UIStoryOption"; }
};

}  // namespace Quillmoth
