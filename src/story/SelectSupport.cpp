/*
 * Answers the choice screens' questions and passes options on to handlers, both through functions
 * installed at run time and held in static storage. A question with nothing installed falls back
 * to a fixed answer or, for quantities, to the overlay layer. Send tells by its result whether a
 * handler took the option; on false nothing has happened yet, and it is up to the caller to call
 * Refuse.
 */
#include "story/SelectSupport.h"

#include "app/OverlaySupport.h"
#include "content/TextManager.h"
#include "platform/log.h"
#include "story/VNTools.h"

namespace Quillmoth {

namespace {

// What a refused path is, in the words of the message.
const char* RouteWhat(SelectSupport::kROUTE route) {
    switch (route) {
        case SelectSupport::kROUTE::BuySelect:
            return "buying an option";
        case SelectSupport::kROUTE::RewardedAd:
            return "an option opened by an advertisement";
        case SelectSupport::kROUTE::ObjectPopup:
            return "the object popup of an option";
        case SelectSupport::kROUTE::UseObject:
            return "an option opened by an owned object";
        case SelectSupport::kROUTE::RewardSelect:
            return "the rewards of an option";
        case SelectSupport::kROUTE::UseHint:
            return "the hint";
        case SelectSupport::kROUTE::SpecialSelector:
            return "the special selector";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "a path";
}

// Guards the array index: with a count of 7, the values 0 to 6 pass, while -1 and 7 fail.
bool InRange(SelectSupport::kROUTE route) {
    const int i = static_cast<int>(route);
    return i >= 0 && i < SelectSupport::kROUTE_COUNT;
}

}  // namespace

bool SelectSupport::HasPurchaseSelect(int selectIndex) {
    return s_Questions.HasPurchaseSelect ? s_Questions.HasPurchaseSelect(selectIndex) : false;
}

bool SelectSupport::IsObjectItem(int itemCode) {
    return s_Questions.IsObjectItem ? s_Questions.IsObjectItem(itemCode) : false;
}

int64_t SelectSupport::GetItemQty(int itemCode) {
    return s_Questions.GetItemQty ? s_Questions.GetItemQty(itemCode) : OverlaySupport::GetItemQty(itemCode);
}

bool SelectSupport::IsSelectedIndex(int selectIndex) {
    return s_Questions.IsSelectedIndex ? s_Questions.IsSelectedIndex(selectIndex) : false;
}

bool SelectSupport::IsCharacterPopupActive() {
    return s_Questions.IsCharacterPopupActive ? s_Questions.IsCharacterPopupActive() : false;
}

void SelectSupport::SetRoute(kROUTE route, Route handler) {
    if (!InRange(route)) return;
    s_Routes[static_cast<int>(route)] = std::move(handler);
}

bool SelectSupport::HasRoute(kROUTE route) {
    // The range test must come first, so that && stops before a bad value indexes the array.
    return InRange(route) && static_cast<bool>(s_Routes[static_cast<int>(route)]);
}

bool SelectSupport::Send(kROUTE route, const VNSelectData& option, std::function<void()> onSuccess) {
    if (!HasRoute(route)) return false;
    // A copy: the route may replace itself while it runs.
    Route handler = s_Routes[static_cast<int>(route)];
    // True means handed over, not succeeded: whether and when the continuation runs is up to the
    // handler.
    handler(option, std::move(onSuccess));
    return true;
}

void SelectSupport::Refuse(kROUTE route, int selectIndex) {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::LOCKED, true);
    Log::Message(std::string("choice: ") + RouteWhat(route) + " (" + std::string(EnumName(route)) +
                 ") is not available in this build; option " + std::to_string(selectIndex) +
                 " stays on screen");
    if (OnRefused.HasListeners()) OnRefused.Raise(route, selectIndex);
}

std::string SelectSupport::ContentText(int code) {
    TextManager* texts = TextManager::Instance();
    // The mode is read on every call, so a switch of the source takes effect with the next text.
    if (VNTools::ResourcePath == VNTools::kRESOURCE_PATH::ResourcesFolder) return texts->GetLocalText(code);
    return texts->GetBundleText(code);
}

void SelectSupport::Reset() {
    // Assigning an empty struct drops all the installed functions at once, which brings back the
    // fallback answers.
    s_Questions = {};
    for (Route& r : s_Routes)
        r = nullptr;
    OnRefused.Clear();
}

}  // namespace Quillmoth
