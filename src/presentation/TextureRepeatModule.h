// TextureRepeatModule.h: the slowly drifting slideshow of title illustrations behind the title
// screen's buttons.
//
// Two display pairs (a front and a back picture each) take turns: the pair on screen stays for
// 3.6 seconds while the other is prepared with the next illustration, then they swap in one frame.
// The front picture is scaled to a width of 768 units and the back one to a height of 1608 (the
// tallest screen plus a margin), both keeping the picture's aspect ratio. Meanwhile a node moves
// around the centre, one 3.6-second eased move after the other, through eight points 24 units out
// and back. The set of illustrations is the Korean one when the game's language is Korean, the
// other one otherwise; the first picture is chosen at random. An empty set shows nothing and the
// module carries on. Both routines end when the module is hidden.
// The title screen calls Initialization when it is created.
// Thread rule: main thread only.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/SObject.h"
#include "platform/curve.h"
#include "platform/sprite.h"
#include "platform/task.h"

namespace Quillmoth {

class TextureRepeatModule : public SObject {
public:
    static constexpr float kILLUST_UPDATE_DELAY = 3.6f;   // seconds a picture shows, and of one move
    static constexpr int kILLUST_INDEX_SWAP = 1;          // toggles the pair index
    static constexpr float kILLUST_MOTION_RANGE = 24.0f;  // units from the centre of the move targets
    static constexpr std::array<Vec2, 8> kILLUST_MOTION_POS{
        Vec2{kILLUST_MOTION_RANGE, kILLUST_MOTION_RANGE},   Vec2{0.0f, 0.0f},
        Vec2{kILLUST_MOTION_RANGE, -kILLUST_MOTION_RANGE},  Vec2{0.0f, 0.0f},
        Vec2{-kILLUST_MOTION_RANGE, -kILLUST_MOTION_RANGE}, Vec2{0.0f, 0.0f},
        Vec2{-kILLUST_MOTION_RANGE, kILLUST_MOTION_RANGE},  Vec2{0.0f, 0.0f}};  // move targets, in order
    static constexpr float kPOTRAIT_RATIO_W = 720.0f + 48.0f;   // units wide of a front picture
    static constexpr float kPOTRAIT_RATIO_H = 1560.0f + 48.0f;  // units high of a back picture

    const char* ClassName() const override { return "TextureRepeatModule"; }
    // "illustMotion": the moving node; "illustMotionCurve": the easing of a move ("Linear",
    // "EaseInOut" or a list of [time, value(, in, out)] keys over 0..1; EaseInOut when absent);
    // "illusts" and "illustBGs": the front and back widgets of the pairs; "titleIllustKO" and
    // "titleIllustEN": picture paths of the built-in resources.
    void BindFields(FieldBinder& b) override;

    // Picks the set by language and a random first picture, then starts both routines.
    void Initialization();
    // Puts the next illustration on both widgets of pair `uiTextureIndex` and sizes them; with an
    // empty set the pair is left without a picture.
    void SetTitleIllust(int uiTextureIndex);
    // The front and back widget of pair `index`; none for both when `index` is out of range.
    std::pair<TexturedWidget*, TexturedWidget*> GetUITexturePair(int index) const;
    // Stops both routines.
    void DisposeObject() override;

    // ---- configuration and state, for the title screen and for checks
    void SetIllustMotionCurve(Curve curve) { m_CurveOfIllustMotion = std::move(curve); }
    void SetTitleIllustPaths(std::vector<std::string> korean, std::vector<std::string> other) {
        m_TitleIllustKO = std::move(korean);
        m_TitleIllustEN = std::move(other);
    }
    const std::vector<TexturePtr>& GetTitleIllust() const { return m_TitleIllust; }
    int GetIndexOfTitleIllust() const { return m_IndexOfTitleIllust; }

private:
    Task UpdateTitleIllust();
    Task UpdateTitleIllustMotion();
    void ShowPair(int index, bool show);
    bool IsShown() const;

    Ref<Node> m_TransOfIllustMotion;                                         // moved slowly around the centre
    Curve m_CurveOfIllustMotion = Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);  // easing of a move, 0..1
    std::vector<Ref<TexturedWidget>> m_TextureOfIllust;                      // front picture of each pair
    std::vector<Ref<TexturedWidget>> m_TextureOfIllustBG;                    // back picture of each pair
    std::vector<std::string> m_TitleIllustKO;                                // picture paths for Korean
    std::vector<std::string> m_TitleIllustEN;  // picture paths for every other language
    std::vector<TexturePtr> m_TitleIllust;     // the set in use
    TaskHandle m_RoutineOfTitleIllust;         // the slideshow
    TaskHandle m_RoutineOfTitleIllustMotion;   // the motion
    int m_IndexOfTitleIllust = 0;              // next illustration to show
};

}  // namespace Quillmoth
