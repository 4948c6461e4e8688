// UIScript.h: the dialogue box of the game.
//
// On top of the base box (UIBaseScript.h): the line in the current language (Korean, Russian and
// Spanish have their own; every other language reads the English one), the player's name put into
// "{0}" (the tolerant formatter of content/TextFormat.h), the small face picture with its label and
// name-plate placements, and the story log entry of every line shown.
//
// Showing a line: the current record index is taken first, the name is put in, the line goes to the
// story log, and only then the base box shows it; an empty line's end callback (which may move the
// story on) therefore runs after the log entry for the right record.
// Messages: CheckAuto (before every record) turns the end delay on exactly in automatic play;
// UpdateChar6Position (the character layer, when character 6 is on screen) moves the talk box to
// kBOX_POSITION_FOR_CHAR_6. That move is kept for the step whether it arrives before the line is
// placed (the step's effects took time) or after (they ended at once): it is applied after the
// step's own talk-box placement, and forgotten when the box is hidden for the next step. A line of
// NAME_CODE 6 takes that position as well.
// The player's name: NAME, or PREV_NAME when NAME is empty, from the installed UserNameSource
// (UserNameSource.h; SetUserNameProvider installs one). Without one, the default gives the name typed in the
// prologue (DataManager::PrologueName) in built-in-resource mode, and StoryManager::UserName() otherwise.
// Template: Prefabs/UI/Story/UIScript. Layout fields beyond the base's: rootOfFaceChip (node),
// spriteOfFaceChip (sprite), objectOfNameLabel (the name plate node that moves), and the placements
// nonNameLabelPosition, defaultLabelPosition, defaultLabelWidth, faceChipLabelPosition,
// faceChipLabelWidth, boxPositionForChar6, defaultNamePos, faceChipNamePos.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/sprite.h"
#include "story/UIBaseScript.h"
#include "story/UserNameSource.h"

namespace Quillmoth {

class UIScript : public UIBaseScript {
public:
    const char* ClassName() const override { return "UIScript"; }
    QM_NESTED_ENUM(kNOTIFY, UpdateChar6Position = 0, CheckAuto = 1)
    void BindFields(FieldBinder& b) override;

    using UserNames = ::Quillmoth::UserNames;
    using UserNameProvider = std::function<UserNames()>;
    // Installs a source of the names (UserNameSource.h) that asks `provider`; none removes the
    // installed source, which restores the default.
    static void SetUserNameProvider(UserNameProvider provider);
    // The name lines show: NAME, or PREV_NAME when NAME is empty.
    static std::string UserName();
    // Puts the name into the current language's text of `data` when it holds "{0}" (stored back).
    static void CheckUserName(VNScriptData& data);
    // The current language's text of a line.
    static std::string& LineOf(VNScriptData& data, const std::string& language);

    void Initialization() override;
    void Notify(Enum value) override;
    std::string GetText() override;
    void UpdateUI(VNScriptData& data, bool isSkip, std::function<void()> endCallback) override;
    void UpdateTalkBox() override;
    void UpdateTorso(int faceChip) override;
    void Hide() override;

    Vec3 kNON_NAME_LABEL_POSITION;     // line label with neither name nor face picture
    Vec3 kDEFAULT_LABEL_POSITION;      // line label with a name and no face picture
    int kDEFAULT_LABEL_WIDTH = 600;    // line label width without a face picture, game units
    Vec3 kFACE_CHIP_LABEL_POSIION;     // line label beside the face picture
    int kFACE_CHIP_LABEL_WIDTH = 460;  // line label width beside the face picture, game units
    Vec3 kBOX_POSITION_FOR_CHAR_6;     // talk box position while character 6 is on screen
    Vec3 kDEFAULT_NAME_POS;            // name plate without a face picture
    Vec3 kFACE_CHIP_NAME_POS;          // name plate beside the face picture

private:
    static int CurrentRecordIndex();
    static void PlaceLabel(Label* label, Vec3 position, int width);

    Ref<Node> m_RootOfFaceChip;      // the face picture's node
    Ref<Sprite> m_SpriteOfFaceChip;  // the face picture
    Ref<Node> m_ObjectOfNameLabel;   // the name plate node that moves with the face picture
    bool m_IsChar6Step = false;      // character 6 is on screen in this step
    bool m_IsTalkBoxPlaced = false;  // the talk box of this step's line has been placed
};

}  // namespace Quillmoth
