// SelectSupport.h: what the choice screens need from the player's data and the server, gathered in
// one place so that the choice layer, its buttons and its timer can be tested on their own.
//
// Questions about the player's data (each has a neutral answer until the data manager of this build
// offers it; a test or a later subsystem installs its own with SetQuestions):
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
// the hint). A route is installed by the subsystem that owns the path; it receives the option and a
// continuation to call once the path succeeded (never when it failed: the choice then stays on
// screen). A path whose route is not installed is refused: the refusal sound, one message naming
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

namespace Quillmoth {

class SelectSupport {
public:
    // The paths that leave the choice screen for the server, an advertisement or another screen.
    QM_NESTED_ENUM(kROUTE, BuySelect = 0, RewardedAd = 1, ObjectPopup = 2, UseObject = 3, RewardSelect = 4,
                   UseHint = 5, SpecialSelector = 6)
    static constexpr int kROUTE_COUNT = 7;

    struct Questions {
        std::function<bool(int selectIndex)> HasPurchaseSelect;  // bought in an earlier play
        std::function<bool(int itemCode)> IsObjectItem;          // item type Object
        std::function<int64_t(int itemCode)> GetItemQty;         // owned quantity
        std::function<bool(int selectIndex)> IsSelectedIndex;    // in the current direction's clear record
        std::function<bool()> IsCharacterPopupActive;            // the character popup shows
    };
    // Installs the answers; a question left empty keeps its neutral answer.
    static void SetQuestions(Questions questions) { s_Questions = std::move(questions); }

    static bool HasPurchaseSelect(int selectIndex);
    static bool IsObjectItem(int itemCode);
    static int64_t GetItemQty(int itemCode);
    static bool IsSelectedIndex(int selectIndex);
    static bool IsCharacterPopupActive();

    // A route gets the option (an empty one for the hint) and the continuation to call on success.
    using Route = std::function<void(const VNSelectData& option, std::function<void()> onSuccess)>;
    // Installs (or, with none, removes) the route of a path.
    static void SetRoute(kROUTE route, Route handler);
    static bool HasRoute(kROUTE route);
    // Hands the option to the installed route; false (nothing done) when none is installed.
    static bool Send(kROUTE route, const VNSelectData& option, std::function<void()> onSuccess);
    // Refuses a path without a route: the refusal sound, one message, OnRefused(route, SELECT_INDEX).
    static void Refuse(kROUTE route, int selectIndex);
    // Raised for every refused path with the option's SELECT_INDEX (0 for the hint).
    static inline ClassEvent<kROUTE, int> OnRefused;

    // A text of the content table (the built-in table in built-in-resource mode).
    static std::string ContentText(int code);

    // Forgets every installed answer, route and listener (a restart of a test).
    static void Reset();

private:
    static inline Questions s_Questions;              // installed answers
    static inline Route s_Routes[kROUTE_COUNT] = {};  // installed routes, by kROUTE
};

}  // namespace Quillmoth
