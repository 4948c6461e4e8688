/*
 * Turns one dialogue record into text that appears unit by unit. UpdateUI stores the record,
 * SplitText runs the Splitter to fill m_Units, m_UnitEnds and m_UnitShown, and the Typing task
 * then moves m_TypedUnits through them while ShowTyped turns that count into a visible length for
 * the label. A line with text ends when Typing passes its last unit or when FinishDirection jumps
 * there, and both go through EndDirection. The old task is stopped before a line is replaced,
 * completed, hidden or dropped, because it works on these same members across frames.
 */
#include "story/UIBaseScript.h"

#include "content/TextManager.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "platform/utf8.h"
#include "story/StoryManager.h"

namespace Quillmoth {

namespace {

constexpr std::string_view kWhite = "[FFFFFF]";
constexpr std::string_view kCloseColour = "[-]";

enum class SymbolKind { None, Opening, Closing, Colour };

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What the `length` bytes at `pos` are. Style symbols and their closers are tested before colours.
SymbolKind SymbolAt(std::string_view text, size_t pos, size_t length) {
    // A symbol cut off by the end of the text is plain text: with "[b" only two bytes are left, so
    // the three-byte test stops here and front() and back() never see a shortened piece.
    if (pos + length > text.size()) return SymbolKind::None;
    const std::string_view s = text.substr(pos, length);
    if (s.front() != '[' || s.back() != ']') return SymbolKind::None;
    if (length == 3) {
        const char c = s[1];
        if (c == 'b' || c == 'i' || c == 'u' || c == 's' || c == 'c') return SymbolKind::Opening;
        if (c == '-') return SymbolKind::Closing;
        return SymbolKind::None;
    }
    if (length == 4) {
        const char c = s[2];
        if (s[1] == '/' && (c == 'b' || c == 'i' || c == 'u' || c == 's' || c == 'c'))
            return SymbolKind::Closing;
        return SymbolKind::None;
    }
    if (length == 8) {
        // All six bytes between the brackets must be hex digits. "[00FF7g]" fails at the g and is
        // then typed as eight ordinary characters.
        for (size_t i = 1; i < 7; ++i) {
            if (!IsHex(s[i])) return SymbolKind::None;
        }
        return SymbolKind::Colour;
    }
    return SymbolKind::None;
}

// The splitter over a unit store (the concatenated texts and their end offsets).
struct Splitter {
    // Both stores belong to the caller and are written in place, so they must outlive the
    // Splitter.
    std::string& units;           // every unit, concatenated
    std::vector<uint32_t>& ends;  // end byte of each unit
    bool colourOpen = false;      // the white opened by the splitter is still open
    int depth = 0;                // open markup

    void Push(std::string_view unit) {
        units.append(unit);
        ends.push_back(static_cast<uint32_t>(units.size()));
    }
    void Queue(std::string_view symbol, SymbolKind kind) {
        switch (kind) {
            case SymbolKind::Opening:
                Push(symbol);
                ++depth;
                break;
            case SymbolKind::Closing:
                Push(symbol);
                // At depth 1 without the splitter's white, this closer ended the outermost markup.
                // Depth stays 1 because the new white takes the closed level's place. For
                // "a[FF0000]b[-]c" the units are [FFFFFF], a, [-], [FF0000], b, [-], [FFFFFF], c.
                if (depth == 1 && !colourOpen) {
                    // The last open markup closed: what follows is white again.
                    Push(kWhite);
                    colourOpen = true;
                } else {
                    --depth;
                }
                break;
            case SymbolKind::Colour:
                // The splitter's own white is closed before a colour from the text opens, so the
                // two do not nest. The colour takes over the white's level, which is why depth is
                // not raised here.
                if (colourOpen) {
                    Push(kCloseColour);
                    colourOpen = false;
                }
                Push(symbol);
                break;
            case SymbolKind::None:
                break;
        }
    }
    // Earlier contents are cleared first, and an empty text yields no units at all, not even the
    // leading white.
    void Split(std::string_view text) {
        units.clear();
        ends.clear();
        colourOpen = false;
        depth = 0;
        size_t pos = 0;
        while (pos < text.size()) {
            // Testing eight bytes first cannot swallow a style symbol, since the "]" of [b] or the
            // "/" of [/b] would fall among the six digits and fail IsHex.
            if (SymbolAt(text, pos, 8) == SymbolKind::Colour) {
                Queue(text.substr(pos, 8), SymbolKind::Colour);
                // A leading colour counts as the first open level, as the leading white does
                // otherwise. Later colours do not add one.
                if (pos == 0) ++depth;
                pos += 8;
                continue;
            }
            if (pos == 0) {
                // A line that does not start with a colour is white.
                Push(kWhite);
                colourOpen = true;
                ++depth;
            }
            if (const SymbolKind k = SymbolAt(text, pos, 3); k != SymbolKind::None) {
                Queue(text.substr(pos, 3), k);
                pos += 3;
            } else if (const SymbolKind k4 = SymbolAt(text, pos, 4); k4 != SymbolKind::None) {
                Queue(text.substr(pos, 4), k4);
                pos += 4;
            } else {
                // One code point, its bytes kept as written (a malformed byte is a unit of its own).
                size_t next = pos;
                Utf8::DecodeNext(text, next);
                // At least one byte is consumed per pass; if the decoder left the position
                // unchanged, the loop would never end.
                if (next <= pos) next = pos + 1;
                Push(text.substr(pos, next - pos));
                pos = next;
            }
        }
    }
};

}  // namespace

// ==== records ========================================================================================

void VNScriptPosition::Bind(FieldBinder& b, VNScriptPosition& p) {
    b.Field("TYPE", p.TYPE);
    b.Field("POSITION", p.POSITION);
}

// ==== UIBaseScript ===================================================================================

UIBaseScript::UIBaseScript()
    : kDEFAULT_TEXT_COLOR_HEXADECIMAL(kWhite), kTYPING_END_DELAY(0.25f), kTYPING_DELAY(0.025f) {}

void UIBaseScript::BindFields(FieldBinder& b) {
    b.Field("rootOfTalkBox", m_RootOfTalkBox);
    b.Field("rootOfName", m_RootOfName);
    b.Field("labelOfName", m_LabelOfName);
    b.Field("labelOfTalkBoxScript", m_LabelOfTalkBoxScript);
    b.Field("labelOfNoneTalkBoxScript", m_LabelOfNoneTalkBoxScript);
    b.Records("listOfPosition", m_ListOfPosition);
}

// Uses local stores, so no line in progress is touched. "Hi" gives "[FFFFFF]", "H" and "i".
std::vector<std::string> UIBaseScript::SplitUnits(std::string_view text) {
    std::string units;
    std::vector<uint32_t> ends;
    Splitter{units, ends}.Split(text);
    std::vector<std::string> out;
    out.reserve(ends.size());
    uint32_t begin = 0;
    for (uint32_t end : ends) {
        out.emplace_back(units.substr(begin, end - begin));
        begin = end;
    }
    return out;
}

std::vector<std::string> UIBaseScript::QueuedUnits() const {
    std::vector<std::string> out;
    for (size_t k = m_TypedUnits; k < m_UnitEnds.size(); ++k) {
        const uint32_t begin = k == 0 ? 0 : m_UnitEnds[k - 1];
        out.emplace_back(m_Units.substr(begin, m_UnitEnds[k] - begin));
    }
    return out;
}

void UIBaseScript::SplitText(std::string_view text) {
    Splitter s{m_Units, m_UnitEnds};
    s.Split(text);
    m_UnitShown.resize(m_UnitEnds.size());
    uint32_t shown = 0, begin = 0;
    // Keeps a running total, so ShowTyped needs only one lookup per call. For "Hi" the unit ends
    // are 8, 9 and 10 and the totals 0, 1 and 2.
    for (size_t k = 0; k < m_UnitEnds.size(); ++k) {
        shown += static_cast<uint32_t>(
            CountVisibleCodePoints(std::string_view(m_Units).substr(begin, m_UnitEnds[k] - begin)));
        m_UnitShown[k] = shown;
        begin = m_UnitEnds[k];
    }
    m_TypedUnits = 0;
    m_IsEnqueueColorTint = s.colourOpen;
    m_EnqueueBBCodeSymbol = s.depth;
}

std::string UIBaseScript::GetText() {
    return m_Data.ENGLISH;
}

std::string UIBaseScript::NameText(int nameCode) {
    // The built-in table in built-in-resource mode; the content table otherwise.
    TextManager* texts = TextManager::Instance();
    if (StoryManager::IsResourcesMode()) return texts->GetLocalText(nameCode);
    return texts->GetBundleText(nameCode);
}

Label* UIBaseScript::GetLabelWithType() {
    return m_Data.TYPE == VNScriptData::kTYPE::NoneTalkBox ? m_LabelOfNoneTalkBoxScript.Get()
                                                           : m_LabelOfTalkBoxScript.Get();
}

void UIBaseScript::UpdateUI(VNScriptData& data, bool /*isSkip*/, std::function<void()> endCallback) {
    StopVNCoroutine();
    // The record is copied before GetText is called, because GetText reads m_Data and not the
    // argument.
    m_Data = data;
    const std::string text = GetText();
    if (text.empty()) {
        // Nothing to type: the box stays hidden and the story goes straight on.
        m_Units.clear();
        m_UnitEnds.clear();
        m_TypedUnits = 0;
        // Hide drops m_EndCallback, so the callback is called from the parameter. It runs last, so
        // a line it shows in turn is not hidden again here.
        Hide();
        if (endCallback) endCallback();
        return;
    }
    UpdateEndCallback(std::move(endCallback));
    m_IsEnableDirection = true;
    Show();
    SplitText(text);
    UpdateName();
    UpdateTalkBox();
    UpdateTorso(m_Data.FACE_CHIP);
    // Typing starts last because it needs the units from SplitText and writes to the label chosen
    // by the record's type.
    StartTask(m_Coroutine, Typing());
}

void UIBaseScript::UpdateName() {
    Node* plate = m_RootOfName.Get();
    if (m_Data.NAME_CODE == 0) {
        if (plate) plate->SetActive(false);
        return;
    }
    if (plate) plate->SetActive(true);
    if (Label* name = m_LabelOfName.Get()) name->SetText(NameText(m_Data.NAME_CODE));
}

void UIBaseScript::UpdateTalkBox() {
    Node* box = m_RootOfTalkBox.Get();
    Label* noBox = m_LabelOfNoneTalkBoxScript.Get();
    if (m_Data.TYPE == VNScriptData::kTYPE::NoneTalkBox) {
        if (box) box->SetActive(false);
        if (noBox) {
            noBox->SetEnabled(true);
            if (noBox->GetNode()) noBox->GetNode()->SetActive(true);
        }
        return;
    }
    // The first entry with the record's type wins. With no such entry the box goes to the default
    // Vec3.
    Vec3 at;
    for (const VNScriptPosition& p : m_ListOfPosition) {
        if (p.TYPE == m_Data.TYPE) {
            at = {p.POSITION.x, p.POSITION.y, 0.0f};
            break;
        }
    }
    if (box) {
        box->SetActive(true);
        box->SetLocalPosition(at);
    }
    if (noBox) noBox->SetEnabled(false);
}

void UIBaseScript::ShowTyped(size_t count) {
    Label* label = GetLabelWithType();
    if (!label) return;
    // The whole line is laid out once (the first call of a line sets it) and revealed, so a centred
    // or wrapped line keeps its place as it types.
    label->SetText(m_Units);
    // A count of 0 is handled apart because there is no total before the first unit; count - 1
    // would index far outside m_UnitShown.
    label->SetVisibleCodePoints(count == 0 ? 0 : static_cast<int>(m_UnitShown[count - 1]));
}

Task UIBaseScript::Typing() {
    ShowTyped(0);
    m_IsEnqueueColorTint = false;
    m_IsScriptDirection = true;
    // A speed of 0 means 1; a negative one would never type a letter and stall the story.
    const float speed = m_Data.SPEED > 0.0f ? m_Data.SPEED : 1.0f;
    float t = 0.0f;
    while (m_TypedUnits < m_UnitEnds.size()) {
        co_await WaitFrame();
        t += Engine::Current()->Time().deltaTime * speed;
        // Time left over carries into the next frame. With 0.02 s frames at speed 1, t reaches
        // 0.04 on the second frame, types one unit and keeps 0.015, so the third frame types
        // another. After one long frame the surplus is worked off one unit per frame.
        if (t >= kTYPING_DELAY) {
            ++m_TypedUnits;
            ShowTyped(m_TypedUnits);
            t -= kTYPING_DELAY;
        }
    }
    m_IsScriptDirection = false;
    // Typing already counts as over during this wait, but m_IsEnableDirection has not been cleared
    // here, so FinishDirection can still cut the wait short.
    if (m_IsEndTypingDelay) co_await WaitSeconds(kTYPING_END_DELAY);
    EndDirection();
}

void UIBaseScript::FinishDirection() {
    if (!m_IsEnableDirection || m_Data.AUTO) return;
    // The task must stop before the end is reported, or it would resume later and end the same
    // line a second time.
    StopVNCoroutine();
    m_TypedUnits = m_UnitEnds.size();
    ShowTyped(m_TypedUnits);
    m_IsScriptDirection = false;
    EndDirection();
}

// The units and m_TypedUnits are kept, so QueuedUnits still describes the hidden line until it is
// replaced or disposed.
void UIBaseScript::Hide() {
    StopVNCoroutine();
    m_IsScriptDirection = false;
    m_IsEnableDirection = false;
    m_EndCallback = nullptr;
    UIBaseVNLayer::Hide();
}

void UIBaseScript::DisposeObject() {
    StopVNCoroutine();
    m_Data = VNScriptData();
    m_Units.clear();
    m_UnitEnds.clear();
    m_UnitShown.clear();
    for (Label* label : {m_LabelOfTalkBoxScript.Get(), m_LabelOfNoneTalkBoxScript.Get()}) {
        if (label) label->SetVisibleCodePoints(-1);
    }
    // Reset together with m_UnitEnds: QueuedCount subtracts unsigned values, and a typed count
    // above the size would wrap to a huge number.
    m_TypedUnits = 0;
    m_IsScriptDirection = false;
    m_IsEnableDirection = false;
    m_EndCallback = nullptr;
    UIBaseVNLayer::DisposeObject();
}

}  // namespace Quillmoth
