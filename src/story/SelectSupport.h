// SelectSupport.h: what the choice screens need from the player's data and the server, gathered in
// one place so that the choice layer, its buttons and its timer can be tested on their own.
//
// Questions and routes go to the installed Seam<SelectServices> (SelectServices.h); without one,
// each question has the neutral answer below and every route is missing.
//
// Questions about the player's data (neutral answers in brackets):
//   - HasPurchaseSelect(SELECT_INDEX): the player bought this option in an earlier play (false)
//   - IsObjectItem(item code): the item is of the item type Object (false)
//   - GetItemQty(item code): how many the player owns (OverlaySupport::GetItemQty: 0 until the
//     player's items exist)
//   - IsSelectedIndex(SELECT_INDEX): the option is in the clear record of the current direction,
//     so a replay takes it without asking (false)
//   - IsCharacterPopupActive(): the character popup shows, which holds the choice timer (false)
//
// Routes: the paths of an option that need the server, an advertisement or another screen (buying
// an option, watching an advertisement, the object popup, using an object, the option's rewards,
// the hint). The installed services take the option and a continuation to call once the path
// succeeded (never when it failed: the choice then stays on screen). A path the services do not
// have is refused: the refusal sound, one message naming
// the path, OnRefused raised, nothing sent, and the choice stays on screen.
//
// Texts of the choice screens come from the content table (the built-in table while the story reads
// from the built-in resources).
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/ClassEvent.h"
#include "data/VNStoryData.h"
#include "platform/enum.h"
#include "story/SelectServices.h"

namespace Quillmoth {

class SelectSupport {
public:
    // The paths that leave the choice screen for the server, an advertisement or another screen.
    using kROUTE = kSELECT_ROUTE;
    static constexpr int kROUTE_COUNT = 7;

    static bool HasPurchaseSelect(int selectIndex);
    static bool IsObjectItem(int itemCode);
    static int64_t GetItemQty(int itemCode);
    static bool IsSelectedIndex(int selectIndex);
    static bool IsCharacterPopupActive();

    static bool HasRoute(kROUTE route);
    // Hands the option to the installed route; false (nothing done) when there is none.
    static bool Send(kROUTE route, const VNSelectData& option, std::function<void()> onSuccess);
    // Refuses a path without a route: the refusal sound, one message, OnRefused(route, SELECT_INDEX).
    static void Refuse(kROUTE route, int selectIndex);
    // Raised for every refused path with the option's SELECT_INDEX (0 for the hint).
    static inline ClassEvent<kROUTE, int> OnRefused;

    // A text of the content table (the built-in table in built-in-resource mode).
    static std::string ContentText(int code);

    // Forgets every listener of OnRefused (start-up's restart does, and tests).
    static void Reset();
};

}  // namespace Quillmoth
