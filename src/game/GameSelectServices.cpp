/*
 * Answers the choice screens from the player's data and the item table, and carries out a single
 * route, the rewarded advertisement, whose success callback waits for the state the video reports.
 */
#include "game/GameSelectServices.h"

#include <utility>

#include "data/DataManager.h"
#include "data/TableManager.h"
#include "shop/AppLovinManager.h"

namespace Quillmoth {

bool GameSelectServices::HasPurchaseSelect(int selectIndex) {
    return DataManager::Instance()->HasPurchaseSelect(selectIndex);
}

bool GameSelectServices::IsObjectItem(int itemCode) {
    return TableManager::Instance()->GetItemType(itemCode) == ItemData::kTYPE::Object;
}

int64_t GameSelectServices::GetItemQty(int itemCode) {
    return DataManager::Instance()->GetItemQty(itemCode);
}

bool GameSelectServices::IsSelectedIndex(int selectIndex) {
    return DataManager::Instance()->IsSelectedIndex(selectIndex);
}

void GameSelectServices::Send(kSELECT_ROUTE route, const VNSelectData& /*option*/,
                              std::function<void()> onSuccess) {
    // HasRoute offers this same route, so the two must change together; any other route returns
    // without calling onSuccess.
    if (route != kSELECT_ROUTE::RewardedAd) return;
    AppLovinManager* ads = AppLovinManager::Instance();
    if (!ads) return;
    ads->ShowRewardedVideo([onSuccess = std::move(onSuccess)](AppLovinManager::kSTATE state) {
        // A state classed as not rewarding drops the callback silently, and an empty function is
        // skipped because calling one would throw.
        if (!AppLovinManager::IsNotRewardState(state) && onSuccess) onSuccess();
    });
}

}  // namespace Quillmoth
