// SelectServices.h: what the choice screens need from the player's data, the server and the
// features (the shop, the advertisements, the object popup). Those sit above the story, so the
// composition root installs their answer as Seam<SelectServices> (platform/Seam.h); SelectSupport.h
// is the choice screens' front to it and says what each question and route means, and what happens
// without an implementation.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "data/VNStoryData.h"
#include "platform/enum.h"

namespace Quillmoth {

// The paths that leave the choice screen for the server, an advertisement or another screen.
QM_ENUM(kSELECT_ROUTE, BuySelect = 0, RewardedAd = 1, ObjectPopup = 2, UseObject = 3, RewardSelect = 4,
        UseHint = 5, SpecialSelector = 6)

class SelectServices {
public:
    virtual ~SelectServices() = default;

    virtual bool HasPurchaseSelect(int selectIndex) = 0;
    virtual bool IsObjectItem(int itemCode) = 0;
    virtual int64_t GetItemQty(int itemCode) = 0;
    virtual bool IsSelectedIndex(int selectIndex) = 0;
    virtual bool IsCharacterPopupActive() = 0;
    // Whether this build has the path.
    virtual bool HasRoute(kSELECT_ROUTE route) = 0;
    // Takes the path with the option (an empty one for the hint); calls `onSuccess` once the path
    // succeeded, never when it failed.
    virtual void Send(kSELECT_ROUTE route, const VNSelectData& option, std::function<void()> onSuccess) = 0;
};

}  // namespace Quillmoth
