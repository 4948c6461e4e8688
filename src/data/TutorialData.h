// TutorialData.h: one row of the tutorial sheet ("Scripts/TUTORIAL"): one step's speech box, the
// pointing hand and the highlighted target.
// Thread rule: plain data.
#pragma once

#include "platform/record.h"

namespace Quillmoth {

struct MouseData {
    QM_NESTED_ENUM(kDIRECTION, None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4)
    kDIRECTION DIRECTION = kDIRECTION::None;  // where the hand points from; None hides it
    int X = 0;                                // hand position
    int Y = 0;
    QM_RECORD(MouseData, DIRECTION, X, Y)
};

struct TalkBoxData {
    int X = 0;  // speech-box position
    int Y = 0;
    QM_RECORD(TalkBoxData, X, Y)
};

struct TargetPosData {
    int X = 0;  // position of the highlighted target
    int Y = 0;
    QM_RECORD(TargetPosData, X, Y)
};

struct TutorialData {
    int STRING_INDEX = 0;      // content text id of the speech box
    MouseData MOUSE;           // the pointing hand
    TalkBoxData TALK_BOX;      // the speech box
    TargetPosData TARGET_POS;  // the highlighted target
    bool IS_RATIO = false;     // positions scale with the screen ratio
    QM_RECORD(TutorialData, STRING_INDEX, MOUSE, TALK_BOX, TARGET_POS, IS_RATIO)
};

}  // namespace Quillmoth
