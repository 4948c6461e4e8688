// The name popup built from the game's template: typing (and its length limit), submitting by
// Return or the confirm button, the refusal toast, the yes/no question and what yes and no do, the
// dispose callback, and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/OverlayFixture.h"
#include "../platform/TestSupport.h"
#include "data/DataManager.h"
#include "game/GameComponents.h"
#include "platform/button.h"
#include "platform/inputfield.h"
#include "platform/label.h"
#include "story/StoryManager.h"
#include "story/UIInputName.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

class NameInputTest : public OverlayFixture {
protected:
    UIInputName* m_Popup = nullptr;  // the pushed name popup
    int m_Disposed = 0;              // runs of the dispose callback

    void SetUp() override {
        // The base goes first: the engine, the node tree and the managers used below are ready
        // once it has run.
        OverlayFixture::SetUp();
        // The fixture's local table is replaced: it keeps the popup captions and adds the name texts.
        LoadTexts(true, {{999, "Cancel"},
                         {1000, "OK"},
                         {UIInputName::kTEXT_INVALID_NAME, "Letters and numbers only"},
                         {UIInputName::kTEXT_EMPTY_NAME, "Type a name"},
                         {UIInputName::kTEXT_NAME_HINT, "Name, please"},
                         {UIInputName::kTEXT_NAME_LIMIT, "At most {0}"},
                         {UIInputName::kTEXT_CONFIRM_NAME, "Call you {0}?"}});
        // This path decides what a yes does. With the resources folder the name is stored and the
        // popup leaves, while the last test switches to the other path and finds the popup still
        // open.
        StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
        // The name lives in a singleton, so it is emptied both here and in TearDown; otherwise a
        // name stored by one test could make another one's empty check fail.
        DataManager::Instance()->PrologueName.clear();
        GameManager::Instance()->Push<UIInputName>(Constants::kPREFAB_UI_POPUP_INPUT_NAME,
                                                   [this] { ++m_Disposed; });
        m_Popup = GameManager::Instance()->GetObject<UIInputName>();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use m_Popup,
        // its field and its button without checking them again.
        ASSERT_NE(m_Popup, nullptr);
        ASSERT_NE(m_Popup->NameField(), nullptr);
        ASSERT_NE(m_Popup->ConfirmButton(), nullptr);
        m_Headless->Step();
    }
    void TearDown() override {
        DataManager::Instance()->PrologueName.clear();
        OverlayFixture::TearDown();
    }

    bool IsOpen() const { return GameManager::Instance()->HasKey<UIInputName>(); }
    InputField* Field() const { return m_Popup->NameField(); }
    // Types into the field and presses Return, which submits it.
    void TypeAndReturn(const std::string& text) {
        // Typed characters need a selected field to land in. Text already there is not cleared, so
        // a caller that wants a fresh name sets the field empty first.
        Field()->SetSelected(true);
        m_Headless->TypeText(text);
        // The key is held for one frame and released in the next, so the press and the release are
        // seen in separate frames.
        m_Headless->PressKey(Key::Return);
        m_Headless->Step();
        m_Headless->ReleaseKey(Key::Return);
        m_Headless->Step();
    }
    // The texts of the toasts showing right now.
    std::vector<std::string> ShownToasts() const {
        // The whole tree is searched, and a toast object may exist without being on screen, hence
        // the IsShowing filter. Callers read the last entry as the newest toast.
        std::vector<UIToast*> all;
        m_Root->GetComponentsInChildren(all);
        std::vector<std::string> texts;
        for (UIToast* t : all) {
            if (t->IsShowing()) texts.push_back(t->MessageLabel()->Text());
        }
        return texts;
    }
    // Submits `text`, answers the yes/no question with its right (yes) or left (no) button.
    void SubmitAndAnswer(const std::string& text, bool yes) {
        // A failed ASSERT in here leaves just this helper and the calling test runs on, so callers
        // check the stored name and the popup themselves.
        TypeAndReturn(text);
        UIPopUp* question = OpenPopup();
        ASSERT_NE(question, nullptr) << text;
        ASSERT_EQ(question->Buttons().size(), 2u);
        TapOn(question->Buttons().at(yes ? 1 : 0)->GetNode());
    }
};

// Runs without the fixture, on its own engine, because nothing but the template is examined.
// Unknown fields are reported as warnings while the layout is built, so the empty warning list at
// the end shows that the reader knew each field it met.
TEST(NameInputTemplate, BuildsWithEveryFieldReadAndEveryReferenceFound) {
    HeadlessEngine h;
    RegisterGameComponents();
    LayoutLoader::SetReportUnknownFields(true);
    LogCapture log;
    Node* layer =
        Layout::Instantiate(Constants::kPREFAB_UI_POPUP_INPUT_NAME, h.GetScene().CreateNode("UIRoot"));
    // The switch is static and outlives this test. It goes off before the first ASSERT, so that an
    // early return cannot leave it on for later tests.
    LayoutLoader::SetReportUnknownFields(false);
    ASSERT_NE(layer, nullptr);
    UIInputName* popup = layer->GetComponent<UIInputName>();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->ConfirmButton(), nullptr);
    ASSERT_NE(popup->NameField(), nullptr);
    EXPECT_EQ(popup->NameField()->MaxLength(), UIInputName::kMAX_NAME_LENGTH);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>());
}

// The limit counts characters, not bytes: 16 Latin letters are cut to 12, and 14 Korean syllables
// are also cut to 12, although those take 36 bytes in UTF-8.
TEST_F(NameInputTest, TheFieldStopsTypingAtTheMaximumAndShowsWhatItHolds) {
    EXPECT_TRUE(Field()->IsSelected()) << "the field takes the keyboard when the popup opens";
    Label* shown = m_Popup->GetNode()->Find("Window/Field/Text")->GetComponent<Label>();
    struct Case {
        const char* typed;
        const char* kept;
    };
    EXPECT_EQ(shown->Text(), "Name, please") << "the hint, from the text table, while nothing is typed";
    for (const Case& c : {Case{"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL"},
                          Case{"가나다라마바사아자차카타파하", "가나다라마바사아자차카타"}}) {
        Field()->SetText("");
        Field()->SetSelected(true);
        // A toast from the case before may still be showing, so the check is for one more than
        // before and not for exactly one.
        const size_t toastsBefore = ShownToasts().size();
        m_Headless->TypeText(c.typed);
        m_Headless->Step();
        EXPECT_EQ(Field()->Text(), c.kept) << c.typed;
        EXPECT_EQ(shown->Text(), std::string(c.kept) + "|") << "the label shows the text and the caret";
        const std::vector<std::string> toasts = ShownToasts();
        ASSERT_EQ(toasts.size(), toastsBefore + 1) << "reaching the limit is said once";
        EXPECT_EQ(toasts.back(), "At most 12");
    }
    Field()->SetText("");
    // An empty field shows the hint even while selected, so the caret seen above appears only once
    // there is text.
    for (const bool selected : {true, false}) {
        Field()->SetSelected(selected);
        EXPECT_EQ(shown->Text(), "Name, please") << "the hint while empty, selected or not";
        EXPECT_LT(shown->Alpha(), 1.0f) << "drawn faded";
    }
}

// Spaces are judged after trimming: three spaces become an empty name and get the empty-name text,
// while the space inside "A my" survives the trim and is refused as a wrong character.
TEST_F(NameInputTest, RefusedNamesPlayCancelShowTheToastAndKeepThePopup) {
    struct Case {
        const char* what;
        std::string text;
        bool byButton;  // submitted by the confirm button, else by Return
        const char* toast;
    };
    const Case cases[] = {
        {"a space inside", "A my", false, "Letters and numbers only"},
        {"punctuation", "Amy!", true, "Letters and numbers only"},
        {"nothing typed", "", true, "Type a name"},
        {"only spaces", "   ", false, "Type a name"},
        {"an emoji", "Amy😀", false, "Letters and numbers only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading the sounds also empties the record, so the check after the submit sees this
        // case's sound alone.
        TakeSounds();
        const size_t toastsBefore = ShownToasts().size();
        if (c.byButton) {
            // The text is set directly because this path is about the button; the other path goes
            // through the keyboard and Return.
            Field()->SetText(c.text);
            TapOn(m_Popup->ConfirmButton()->GetNode());
        } else {
            Field()->SetText("");
            TypeAndReturn(c.text);
        }
        EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CANCEL"});
        const std::vector<std::string> toasts = ShownToasts();
        ASSERT_EQ(toasts.size(), toastsBefore + 1);
        EXPECT_EQ(toasts.back(), c.toast);
        EXPECT_EQ(OpenPopup(), nullptr) << "no question is asked";
        EXPECT_TRUE(IsOpen());
        EXPECT_EQ(DataManager::Instance()->PrologueName, "");
    }
    // A text longer than the maximum that did not come through typing is refused by the check.
    TakeSounds();
    // Thirteen letters, one over the limit. They are handed straight to the submit handler, since
    // the field would have cut them to 12 during typing.
    m_Popup->OnTouchSubmit("ABCDEFGHIJKLM");
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CANCEL"});
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_EQ(m_Disposed, 0);
}

// Follows the accepting path: submit, confirm sound, question, yes, second confirm sound, name
// stored, popup gone, callback run.
TEST_F(NameInputTest, YesStoresTheTrimmedNameAndPopsThePopupOnce) {
    TakeSounds();
    // Two spaces in front and one behind are trimmed before the question is built, so it reads
    // "Call you Amy?" and the stored name is "Amy".
    TypeAndReturn("  Amy ");
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CONFIRM"});
    EXPECT_TRUE(ShownToasts().empty());
    UIPopUp* question = OpenPopup();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->MessageLabel()->Text(), "Call you Amy?");
    ASSERT_EQ(question->Buttons().size(), 2u);
    EXPECT_EQ(question->Buttons()[0]->CaptionLabel()->Text(), "Cancel");
    EXPECT_EQ(question->Buttons()[1]->CaptionLabel()->Text(), "OK");
    TapOn(question->Buttons()[1]->GetNode());
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CONFIRM"});
    EXPECT_EQ(DataManager::Instance()->PrologueName, "Amy");
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(question->IsInUse());
    EXPECT_EQ(m_Disposed, 1);
    // A few more frames give a second, late run of the callback the chance to show up in the
    // count.
    m_Headless->StepFrames(3);
    EXPECT_EQ(m_Disposed, 1) << "the dispose callback runs once";
}

// A no must leave no trace: no name, no callback, and a popup that still takes a submit. The
// second name also shows that Korean syllables pass the letters-and-numbers check.
TEST_F(NameInputTest, NoKeepsThePopupForAnotherName) {
    SubmitAndAnswer("Amy", false);
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(DataManager::Instance()->PrologueName, "");
    EXPECT_EQ(m_Disposed, 0);
    // Without this the second name would be typed onto the "Amy" still in the field.
    Field()->SetText("");
    SubmitAndAnswer("하늘", true);
    EXPECT_EQ(DataManager::Instance()->PrologueName, "하늘");
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(m_Disposed, 1);
}

// The popup cannot be left without a name, so the back key neither closes it nor plays a sound.
TEST_F(NameInputTest, TheBackKeyDoesNothing) {
    TakeSounds();
    BackKey();
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(m_Disposed, 0);
    EXPECT_TRUE(TakeSounds().empty());
}

// On this path a yes stores nothing locally and keeps the popup open. The sign that the answer
// arrived is a warning in the log that contains the name.
TEST_F(NameInputTest, WithTheServerYesLeavesTheNameForTheServerRequest) {
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::AseetBundle);
    // Must exist before the submit, or the warning checked at the end would not be captured.
    LogCapture log;
    SubmitAndAnswer("Amy", true);
    EXPECT_EQ(DataManager::Instance()->PrologueName, "");
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(m_Disposed, 0);
    EXPECT_TRUE(log.AnyWarningContains("Amy"));
}

}  // namespace
