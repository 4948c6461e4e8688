// VNStoryData.h: the records of an episode script and of the choice table.
//
// An episode is a JSON array of story records, one per step the player sees. Keys are the field
// names below; unknown keys are ignored; a missing key leaves the field at its default (0, false,
// empty, and an empty sub-record or list, so a reader never meets an absent sub-record);
// enumerations are stored as integers. In the file "CHARACTER" and "ILLUST" each hold one object;
// in memory each is a list of zero or one element (EpisodeReader.h reads them so).
//
// Every record lists its fields once with QM_RECORD (platform/record.h); readers and writers use
// that list, so a field added to a record is read and written everywhere.
// Thread rule: plain data.
#pragma once

#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

struct VNSoundData {
    std::string BGM;  // music name; "": the music continues; "1": it fades out over 2 seconds
    std::string SFX;  // story sound effect name; "": none; "1": the current effect fades out
    QM_RECORD(VNSoundData, BGM, SFX)
};

struct VNBackgroundData {
    QM_NESTED_ENUM(kEFFECT, None = 0, FadeOut = 1, FadeIn = 2, FadeInOut = 3, FadeOutIn = 4, Flicker = 5,
                   Tilt = 7, ZoomIn = 8, ZoomOut = 9, ZoomIn3Step = 10, ZoomOut3Step = 11, ExtremeZoomIn = 12,
                   HorizontalRotate = 13, VerticalRotate = 14, Reset = 15, LookLeft = 17, LookRight = 18,
                   LookAround = 19)
    std::string IMAGE_NAME;          // background image; "": no change
    kEFFECT EFFECT = kEFFECT::None;  // how it appears or moves
    float DURATION = 0.0f;           // seconds; 0: 1 second; -1: until the player taps
    float VALUE = 0.0f;              // effect parameter (a zoom factor, ...)
    QM_RECORD(VNBackgroundData, IMAGE_NAME, EFFECT, DURATION, VALUE)
};

struct VNCharacterData {
    QM_NESTED_ENUM(kEFFECT, None = 0, FadeOut = 1, FadeIn = 2, ZoomIn = 8, ZoomOut = 9)
    QM_NESTED_ENUM(kPOSITION, Center = 0, Left = 1, Right = 2, Torso = 3)
    int CODE = 0;                            // character code
    int BODY = 0;                            // body (costume) variant
    int FACE = 0;                            // face variant
    bool MOUTH = false;                      // the mouth moves while the line types
    int EMOTION = 0;                         // emotion overlay variant
    kEFFECT EFFECT = kEFFECT::None;          // how the character appears
    kPOSITION POSITION = kPOSITION::Center;  // where it stands
    float DURATION = 0.0f;                   // seconds; 0: the default
    QM_RECORD(VNCharacterData, CODE, BODY, FACE, MOUTH, EMOTION, EFFECT, POSITION, DURATION)
};

struct VNIllustData {
    QM_NESTED_ENUM(kTYPE, Illust = 0, CutScene = 1, Video = 2)
    QM_NESTED_ENUM(kEFFECT, None = 0, FadeOut = 1, FadeIn = 2, FadeInOut = 3, FadeOutIn = 4, Tilt = 7,
                   ZoomIn = 8, ZoomOut = 9, ZoomIn3Step = 10, ZoomOut3Step = 11, ExtremeZoomIn = 12,
                   TurnOn = 13, TurnOff = 14, RotateBottomToRight = 15, AppearLeft = 17, AppearRight = 18)
    kTYPE TYPE = kTYPE::Illust;      // still, cut-scene or video
    std::string IMAGE_NAME;          // picture, cut-scene or video name
    kEFFECT EFFECT = kEFFECT::None;  // how it appears
    float DURATION = 0.0f;           // seconds; 0: the default; -1: until tapped
    int POS_X = 0;                   // position, game units
    int POS_Y = 0;
    float VALUE = 0.0f;  // effect parameter
    QM_RECORD(VNIllustData, TYPE, IMAGE_NAME, EFFECT, DURATION, POS_X, POS_Y, VALUE)
};

struct VNScreenData {
    QM_NESTED_ENUM(kEFFECT, None = 0, FadeOut = 1, FadeIn = 2, FadeInOut = 3, FadeOutIn = 4, Flicker = 5,
                   FlashOut = 7, Bounce = 13, Shaking = 21)
    std::string IMAGE_NAME;          // overlay image of some effects
    kEFFECT EFFECT = kEFFECT::None;  // the effect
    float DURATION = 0.0f;           // seconds; 0: the default; -1: until tapped
    float VALUE = 0.0f;              // effect parameter
    QM_RECORD(VNScreenData, IMAGE_NAME, EFFECT, DURATION, VALUE)
};

struct VNScriptData {
    QM_NESTED_ENUM(kTYPE, CenterTalkBox = 0, BottomTalkBox = 1, NoneTalkBox = 2)
    float SPEED = 0.0f;   // typing speed factor; 0 means 1
    int SELECT_TYPE = 0;  // branch mark: 0 for the common part
    int NAME_CODE = 0;    // text code of the speaker's name; 0: no name plate
    int FACE_CHIP = 0;    // small face picture beside the text; 0: none
    std::string KOREAN;   // the line in each language
    std::string ENGLISH;
    std::string SPANISH;
    std::string RUSSIAN;
    bool AUTO = false;                  // a tap cannot finish the typing early
    kTYPE TYPE = kTYPE::CenterTalkBox;  // the talk box
    QM_RECORD(VNScriptData, SPEED, SELECT_TYPE, NAME_CODE, FACE_CHIP, KOREAN, ENGLISH, SPANISH, RUSSIAN, AUTO,
              TYPE)
};

struct VNStorySelectData {
    int GROUP_CODE = 0;       // choice group asked after the line; 0: none
    float TIME_LIMIT = 0.0f;  // seconds; 0: no time limit
    QM_RECORD(VNStorySelectData, GROUP_CODE, TIME_LIMIT)
};

struct VNStoryInferenceData {
    int GROUP_CODE = 0;       // guessing game asked after the line; 0: none
    std::string IMAGE_NAME;   // picture to search
    float TIME_LIMIT = 0.0f;  // seconds
    QM_RECORD(VNStoryInferenceData, GROUP_CODE, IMAGE_NAME, TIME_LIMIT)
};

struct VNRewardData {
    int TYPE = 0;       // reward kind
    int ITEM_CODE = 0;  // item code
    int QTY = 0;        // quantity
    bool IsEmpty() const { return ITEM_CODE == 0 && QTY == 0; }
    QM_RECORD(VNRewardData, TYPE, ITEM_CODE, QTY)
};

struct VNStoryData {
    QM_NESTED_ENUM(kESCAPE, None = 0, Prologue = 1, Failure = 2)
    int INDEX = 0;                           // record number, 1 for the first
    VNSoundData SOUND;                       // music and effect started with the record
    int VIB = 0;                             // nonzero: one vibration
    VNBackgroundData BG;                     // background change
    std::vector<VNIllustData> ILLUST;        // zero or one illustration
    VNScriptData SCRIPT;                     // the line
    VNScreenData SCREEN_EFFECT;              // full-screen effect
    VNStorySelectData SELECT;                // choice asked after the line
    std::vector<VNCharacterData> CHARACTER;  // zero or one character
    VNStoryInferenceData INFERENCE;          // guessing game asked after the line
    VNRewardData REWARD;                     // item granted after the line
    kESCAPE ESCAPE = kESCAPE::None;          // the episode ends after this record
    QM_RECORD(VNStoryData, INDEX, SOUND, VIB, BG, ILLUST, SCRIPT, SCREEN_EFFECT, SELECT, CHARACTER, INFERENCE,
              REWARD, ESCAPE)
};

struct VNIfData {
    int NEED_TYPE = 0;
    int NEED_INDEX = 0;
    int NEED_QTY = 0;
    QM_RECORD(VNIfData, NEED_TYPE, NEED_INDEX, NEED_QTY)
};

struct VNSelectPayData {
    int NEED_INDEX = 0;  // item code of the price
    int NEED_QTY = 0;    // amount
    QM_RECORD(VNSelectPayData, NEED_INDEX, NEED_QTY)
};

// One option of a choice (a row of the choice table).
struct VNSelectData {
    int GROUP_CODE = 0;                // the choice it belongs to
    int SELECT_INDEX = 0;              // the option's unique number
    int BUTTON_INDEX = 0;              // INDEX of its caption record; the branch starts after it
    bool AD = false;                   // unlocked by a rewarded advertisement
    bool OR = false;                   // carried, not evaluated
    std::vector<VNIfData> IF;          // carried, not evaluated
    VNSelectPayData PAY;               // price; 0 and 0 when free
    std::vector<VNRewardData> REWARD;  // granted when taken
    QM_RECORD(VNSelectData, GROUP_CODE, SELECT_INDEX, BUTTON_INDEX, AD, OR, IF, PAY, REWARD)
};

// One hot spot of a guessing game.
struct VNInferenceData {
    int GROUP_CODE = 0;
    int INDEX = 0;
    int X = 0, Y = 0, WIDTH = 0, HEIGHT = 0;  // game units
    QM_RECORD(VNInferenceData, GROUP_CODE, INDEX, X, Y, WIDTH, HEIGHT)
};

}  // namespace Quillmoth
