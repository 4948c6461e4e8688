// GameSelectServices.h: the game's answer to the choice screens' questions and routes
// (Seam<SelectServices>). This build takes the advertisement route through the advertisement
// manager; the routes that need the server (buying an option, an object, a reward, a hint) and the
// special selector are not in this build, so the choice screen refuses them with its message.
// Item quantities come from the player's state; nothing is bought or chosen before sign-in.
// Thread rule: main thread only.
#pragma once

#include "story/SelectServices.h"

namespace Quillmoth {

class GameSelectServices : public SelectServices {
public:
    bool HasPurchaseSelect(int selectIndex) override;
    bool IsObjectItem(int itemCode) override;
    int64_t GetItemQty(int itemCode) override;
    bool IsSelectedIndex(int selectIndex) override;
    bool IsCharacterPopupActive() override { return false; }
    bool HasRoute(kSELECT_ROUTE route) override { return route == kSELECT_ROUTE::RewardedAd; }
    // The advertisement route: `onSuccess` runs once the video gave its reward (or ads are removed).
    void Send(kSELECT_ROUTE route, const VNSelectData& option, std::function<void()> onSuccess) override;
};

}  // namespace Quillmoth
