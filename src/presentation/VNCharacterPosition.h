// VNCharacterPosition.h: one offset of a character slot's configuration (a layout record).
//
// A character slot carries lists of these: where a slot stands for each place (CODE is a
// VNCharacterData::kPOSITION value) and where the body, face, eye and mouth groups sit for each
// character (CODE is a character code). Lists are short (one entry per place or character), so a
// lookup walks the list; the first entry with the code wins.
// Thread rule: main thread only.
#pragma once

#include <vector>

#include "platform/geometry.h"
#include "platform/layout.h"

namespace Quillmoth {

struct VNCharacterPosition {
    int CODE = 0;  // a place (kPOSITION) or a character code, by the list it is in
    Vec2 POS;      // offset, design units

    // Layout binding: {"CODE": 2, "POS": [0, -210]}.
    static void Bind(FieldBinder& b, VNCharacterPosition& p) {
        b.Field("CODE", p.CODE);
        b.Field("POS", p.POS);
    }

    // The POS of the first entry with `code`; false (and `pos` untouched) when there is none.
    static bool TryGet(const std::vector<VNCharacterPosition>& list, int code, Vec2& pos) {
        for (const VNCharacterPosition& p : list) {
            if (p.CODE == code) {
                pos = p.POS;
                return true;
            }
        }
        return false;
    }
};

}  // namespace Quillmoth
