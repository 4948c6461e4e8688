/*
 * Extends UIBaseScript's dialogue box with the player's name, the story log, face chips and a
 * special box position. UpdateUI completes the record, logs it and hands it to the base class,
 * while UpdateTalkBox and UpdateTorso adjust the layout to the speaker. The special position can
 * be requested by Notify before or after the box is placed, so two flags remember both events
 * until Hide clears them. The static helpers for the language and the name also serve the log
 * slots.
 */
#include "story/UIScript.h"

#include "content/TextManager.h"
#include "data/DataManager.h"
#include "platform/Seam.h"
#include "platform/TextFormat.h"
#include "platform/layout.h"
#include "presentation/SpriteManager.h"
#include "story/StoryManager.h"
#include "story/UILog.h"
#include "story/VNTools.h"

namespace Quillmoth {

QM_REGISTER_COMPONENT(UIScript)

namespace {

UIScript::UserNames DefaultUserNames() {
    // Unless a name source is installed: in built-in-resource mode the prologue name is the
    // player's name; otherwise the story manager says which name lines show.
    if (StoryManager::IsResourcesMode()) {
        // One of the two names is filled and the other left empty; UserName returns whichever has
        // text.
        return {DataManager::Instance()->PrologueName, {}};
    }
    StoryManager* story = StoryManager::Instance();
    // Without a story manager both names are empty, and so is the result of UserName.
    return {story ? story->UserName() : std::string(), {}};
}

// A source that asks a function.
class ProvidedUserNames final : public UserNameSource {
public:
    explicit ProvidedUserNames(UIScript::UserNameProvider provider) : m_Provider(std::move(provider)) {}
    // The function is asked again on each request, so a changed name shows up in the next line
    // that needs it.
    UserNames Names() override { return m_Provider(); }

private:
    UIScript::UserNameProvider m_Provider;
};

}  // namespace

// ==== class-wide =====================================================================================

void UIScript::SetUserNameProvider(UserNameProvider provider) {
    // An empty function installs null in place of a source, which brings DefaultUserNames back
    // into use.
    Seam<UserNameSource>::Install(provider ? std::make_unique<ProvidedUserNames>(std::move(provider))
                                           : nullptr);
}

std::string UIScript::UserName() {
    UserNameSource* source = Seam<UserNameSource>::Get();
    UserNames names = source ? source->Names() : DefaultUserNames();
    // PREV_NAME counts only while NAME is empty. Moving is fine here because names is a local
    // copy.
    return names.NAME.empty() ? std::move(names.PREV_NAME) : std::move(names.NAME);
}

// Returns a reference into the record, so a caller can rewrite the line in place and must keep the
// record alive while using it. Any language other than the three tested gets the English text.
std::string& UIScript::LineOf(VNScriptData& d, const std::string& language) {
    if (language == "Korean") return d.KOREAN;
    if (language == "Russian") return d.RUSSIAN;
    if (language == "Spanish") return d.SPANISH;
    return d.ENGLISH;
}

void UIScript::CheckUserName(VNScriptData& data) {
    std::string& line = LineOf(data, TextManager::Instance()->LanguageName());
    if (line.find("{0}") == std::string::npos) return;
    // Only the current language's line is rewritten; the other languages keep their placeholder.
    line = FormatText(line, {UserName()});
}

int UIScript::CurrentRecordIndex() {
    // Lines shown without a story manager all get index 0, and the log keeps just the first of
    // them.
    return StoryManager::HasInstance() ? StoryManager::Instance()->GetCurrentIndex() : 0;
}

// ==== the box ========================================================================================

void UIScript::BindFields(FieldBinder& b) {
    UIBaseScript::BindFields(b);
    b.Field("nonNameLabelPosition", kNON_NAME_LABEL_POSITION);
    b.Field("defaultLabelPosition", kDEFAULT_LABEL_POSITION);
    b.Field("defaultLabelWidth", kDEFAULT_LABEL_WIDTH);
    b.Field("faceChipLabelPosition", kFACE_CHIP_LABEL_POSIION);
    b.Field("faceChipLabelWidth", kFACE_CHIP_LABEL_WIDTH);
    b.Field("boxPositionForChar6", kBOX_POSITION_FOR_CHAR_6);
    b.Field("defaultNamePos", kDEFAULT_NAME_POS);
    b.Field("faceChipNamePos", kFACE_CHIP_NAME_POS);
    b.Field("rootOfFaceChip", m_RootOfFaceChip);
    b.Field("spriteOfFaceChip", m_SpriteOfFaceChip);
    b.Field("objectOfNameLabel", m_ObjectOfNameLabel);
}

void UIScript::Initialization() {
    UIBaseScript::Initialization();
    m_IsEndTypingDelay = true;
}

void UIScript::Notify(Enum value) {
    // A value that is not a kNOTIFY message is ignored.
    const auto message = ParseMessage<kNOTIFY>(value, "UIScript");
    if (!message) return;
    switch (*message) {
        case kNOTIFY::UpdateChar6Position:
            m_IsChar6Step = true;
            // A box not placed yet is left alone: the flag set above makes UpdateTalkBox move it
            // later.
            if (m_IsTalkBoxPlaced) {
                if (Node* box = m_RootOfTalkBox.Get()) box->SetLocalPosition(kBOX_POSITION_FOR_CHAR_6);
            }
            break;
        case kNOTIFY::CheckAuto:
            m_IsEndTypingDelay = StoryManager::Instance()->Auto() != kAUTO::None;
            break;
    }
}

std::string UIScript::GetText() {
    return LineOf(m_Data, TextManager::Instance()->LanguageName());
}

void UIScript::UpdateUI(VNScriptData& data, bool isSkip, std::function<void()> endCallback) {
    // The record index first: an empty line calls back at once, and that may move the story on.
    const int index = CurrentRecordIndex();
    // The name goes in first, so the log and the box both receive the finished line.
    CheckUserName(data);
    // Logged before the base call, whose callback may already show the next line; the log lists
    // lines in the order they were added.
    UILog::AddLog(index, data);
    UIBaseScript::UpdateUI(data, isSkip, std::move(endCallback));
}

void UIScript::UpdateTalkBox() {
    // The base placement runs first, so the special position below is the last one written.
    UIBaseScript::UpdateTalkBox();
    m_IsTalkBoxPlaced = true;
    if (m_IsChar6Step || m_Data.NAME_CODE == 6) {
        if (Node* box = m_RootOfTalkBox.Get()) box->SetLocalPosition(kBOX_POSITION_FOR_CHAR_6);
    }
}

void UIScript::PlaceLabel(Label* label, Vec3 position, int width) {
    if (!label) return;
    if (Node* n = label->GetNode()) n->SetLocalPosition(position);
    // Only the width changes; the label keeps its present height.
    label->SetSize({static_cast<float>(width), label->Height()});
}

void UIScript::UpdateTorso(int faceChip) {
    Node* faceRoot = m_RootOfFaceChip.Get();
    // The name label's own object is moved if the layout binds one, otherwise the whole name root.
    Node* name = m_ObjectOfNameLabel ? m_ObjectOfNameLabel.Get() : m_RootOfName.Get();
    Label* label = m_LabelOfTalkBoxScript.Get();
    // A face chip decides the layout before the name code is looked at, so a line with a chip but
    // no name still uses the chip positions.
    if (faceChip != 0) {
        if (faceRoot) faceRoot->SetActive(true);
        SpriteManager::Instance()->UpdateFaceChip(m_SpriteOfFaceChip.Get(), faceChip);
        PlaceLabel(label, kFACE_CHIP_LABEL_POSIION, kFACE_CHIP_LABEL_WIDTH);
        if (name) name->SetLocalPosition(kFACE_CHIP_NAME_POS);
        return;
    }
    if (faceRoot) faceRoot->SetActive(false);
    if (m_Data.NAME_CODE != 0) {
        PlaceLabel(label, kDEFAULT_LABEL_POSITION, kDEFAULT_LABEL_WIDTH);
        if (name) name->SetLocalPosition(kDEFAULT_NAME_POS);
    } else {
        // Same width as a named line, but another position. The name node stays where it was.
        PlaceLabel(label, kNON_NAME_LABEL_POSITION, kDEFAULT_LABEL_WIDTH);
    }
}

void UIScript::Hide() {
    UIBaseScript::Hide();
    // If this flag stayed set, later lines by other speakers would also appear at
    // kBOX_POSITION_FOR_CHAR_6.
    m_IsChar6Step = false;
    m_IsTalkBoxPlaced = false;
}

}  // namespace Quillmoth
