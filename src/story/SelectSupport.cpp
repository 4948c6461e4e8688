/*
 * Looks the installed services up again on each question, so an implementation installed later
 * counts from the next call, and answers neutrally when there is none. A path takes two steps:
 * Send hands the option over or gives false, and the refusal is a separate call to Refuse, which
 * Send does not make.
 */
#include "story/SelectSupport.h"

#include "app/OverlaySupport.h"
#include "content/TextManager.h"
#include "platform/Seam.h"
#include "platform/log.h"
#include "story/StoryManager.h"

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
    // Reached only by a value outside the enum; each enumerator returns from its own case.
    return "a path";
}

// Passes 0 to 6 and stops -1 or 7. The count is a plain 7 beside the enum, so a route added as 7
// stays missing for HasRoute until kROUTE_COUNT becomes 8.
bool InRange(SelectSupport::kROUTE route) {
    const int i = static_cast<int>(route);
    return i >= 0 && i < SelectSupport::kROUTE_COUNT;
}

}  // namespace

bool SelectSupport::HasPurchaseSelect(int selectIndex) {
    SelectServices* s = Seam<SelectServices>::Get();
    return s && s->HasPurchaseSelect(selectIndex);
}

bool SelectSupport::IsObjectItem(int itemCode) {
    SelectServices* s = Seam<SelectServices>::Get();
    return s && s->IsObjectItem(itemCode);
}

int64_t SelectSupport::GetItemQty(int itemCode) {
    SelectServices* s = Seam<SelectServices>::Get();
    // Unlike the yes-or-no questions, this one has a second source to ask when no services are
    // installed.
    return s ? s->GetItemQty(itemCode) : OverlaySupport::GetItemQty(itemCode);
}

bool SelectSupport::IsSelectedIndex(int selectIndex) {
    SelectServices* s = Seam<SelectServices>::Get();
    return s && s->IsSelectedIndex(selectIndex);
}

bool SelectSupport::IsCharacterPopupActive() {
    SelectServices* s = Seam<SelectServices>::Get();
    return s && s->IsCharacterPopupActive();
}

bool SelectSupport::HasRoute(kROUTE route) {
    SelectServices* s = Seam<SelectServices>::Get();
    return InRange(route) && s && s->HasRoute(route);
}

// On false the continuation is dropped without being called.
bool SelectSupport::Send(kROUTE route, const VNSelectData& option, std::function<void()> onSuccess) {
    if (!HasRoute(route)) return false;
    // Get needs no null check here: HasRoute has just given true, which requires installed
    // services.
    Seam<SelectServices>::Get()->Send(route, option, std::move(onSuccess));
    return true;
}

void SelectSupport::Refuse(kROUTE route, int selectIndex) {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::LOCKED, true);
    Log::Message(std::string("choice: ") + RouteWhat(route) + " (" + std::string(EnumName(route)) +
                 ") is not available in this build; option " + std::to_string(selectIndex) +
                 " stays on screen");
    if (OnRefused.HasListeners()) OnRefused.Raise(route, selectIndex);
}

// Without a story manager IsResourcesMode is false, so the bundle text is taken.
std::string SelectSupport::ContentText(int code) {
    TextManager* texts = TextManager::Instance();
    if (StoryManager::IsResourcesMode()) return texts->GetLocalText(code);
    return texts->GetBundleText(code);
}

void SelectSupport::Reset() {
    OnRefused.Clear();
}

}  // namespace Quillmoth
