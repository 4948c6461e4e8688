// DataConstants.h: the fixed numbers the game data is read with: the build version, the fixed item
// codes and shop entries, and the keys of the tuning values (VALUE sheet) the game reads.
//
// The keys are constants of the program; their values live only in the sheet. Constants (app/)
// repeats these names for the screens.
// Thread rule: constants; any thread.
#pragma once

#include <array>

namespace Quillmoth {

struct DataConstants {
    // The build version of the client; the server's review version is compared with it.
    static constexpr int kVERSION = 71;

    static constexpr int kITEM_CASH = 200;           // gems
    static constexpr int kITEM_HINT = 201;           // hints
    static constexpr int kITEM_AD_REMOVE = 202;      // the advertisement-free item
    static constexpr int kITEM_TICKET = 211;         // tickets
    static constexpr int kITEM_DEFAULT_COSTUME = 0;  // the costume every player wears at first

    static constexpr int kSHOP_INDEX_AD_REMOVE = 202;
    static constexpr int kSHOP_INDEX_TWITTER = 310;
    static constexpr int kSHOP_INDEX_FACEBOOK = 311;
    static constexpr int kSHOP_LOBBY_PACKAGE_INDEX_322 = 322;
    static constexpr int kSHOP_LOBBY_PACKAGE_INDEX_323 = 323;

    static constexpr int kVALUE_DAILY_SHOP_AD_REWARD = 30000;
    static constexpr int kVALUE_DAILY_SHOP_AD_DELAY = 30001;
    static constexpr int kVALUE_DAILY_MAX_SHOP_AD = 30002;
    static constexpr int kVALUE_MISSION_NEED_TIME = 30005;
    static constexpr int kVALUE_MISSION_CHANGE_PRICE = 30006;
    static constexpr int kVALUE_MISSION_CHANGE_AD_COOLDOWN = 30007;
    static constexpr int kVALUE_MISSION_REDUCTION_DT_FOR_AD = 30008;
    static constexpr int kVALUE_MISSION_REDUCTION_AD_COOLDOWN = 30009;
    static constexpr int kVALUE_MISSION_REDUCTION_PRICE = 30010;
    static constexpr int kVALUE_MISSION_REDUCTION_DT_FOR_CASH = 30011;
    static constexpr int kVALUE_SHARE_CLOTHES_REWARD = 30013;
    static constexpr int kVALUE_SHARE_ILLUST_REWARD = 30014;
    static constexpr int kVALUE_REVIEW_EPISODE_INDEX = 30015;
    static constexpr int kVALUE_START_AD_IS_EPISODE_INDEX = 30017;
    static constexpr int kVALUE_SHOP_SELL_CLOTHES = 30020;
    static constexpr int kVALUE_SHOP_322_PACKAGE_SCENE_NUMBER = 30022;
    static constexpr int kVALUE_SHOP_322_PACKAGE_DURATION = 30023;
    static constexpr int kVALUE_SHOP_323_PACKAGE_SCENE_NUMBER = 30024;
    static constexpr int kVALUE_SHOP_323_PACKAGE_DURATION = 30025;
    static constexpr int kVALUE_MAIN_EPISODE_REWARD = 30027;
    static constexpr int kVALUE_FAVOR_SMALL = 30028;
    static constexpr int kVALUE_FAVOR_MIDDLE = 30029;
    static constexpr int kVALUE_EXCHANGE_PUZZLE_NEED_PIECE = 30030;
    static constexpr int kVALUE_EXCHANGE_PUZZLE_REWARD = 30031;
    static constexpr int kVALUE_MAIN_EPISODE_REWARD_AD = 30039;

    // Every VALUE key the game reads (the content check wants each in the sheet).
    static constexpr std::array<int, 25> kALL_VALUE_KEYS = {
        kVALUE_DAILY_SHOP_AD_REWARD,
        kVALUE_DAILY_SHOP_AD_DELAY,
        kVALUE_DAILY_MAX_SHOP_AD,
        kVALUE_MISSION_NEED_TIME,
        kVALUE_MISSION_CHANGE_PRICE,
        kVALUE_MISSION_CHANGE_AD_COOLDOWN,
        kVALUE_MISSION_REDUCTION_DT_FOR_AD,
        kVALUE_MISSION_REDUCTION_AD_COOLDOWN,
        kVALUE_MISSION_REDUCTION_PRICE,
        kVALUE_MISSION_REDUCTION_DT_FOR_CASH,
        kVALUE_SHARE_CLOTHES_REWARD,
        kVALUE_SHARE_ILLUST_REWARD,
        kVALUE_REVIEW_EPISODE_INDEX,
        kVALUE_START_AD_IS_EPISODE_INDEX,
        kVALUE_SHOP_SELL_CLOTHES,
        kVALUE_SHOP_322_PACKAGE_SCENE_NUMBER,
        kVALUE_SHOP_322_PACKAGE_DURATION,
        kVALUE_SHOP_323_PACKAGE_SCENE_NUMBER,
        kVALUE_SHOP_323_PACKAGE_DURATION,
        kVALUE_MAIN_EPISODE_REWARD,
        kVALUE_FAVOR_SMALL,
        kVALUE_FAVOR_MIDDLE,
        kVALUE_EXCHANGE_PUZZLE_NEED_PIECE,
        kVALUE_EXCHANGE_PUZZLE_REWARD,
        kVALUE_MAIN_EPISODE_REWARD_AD,
    };
};

}  // namespace Quillmoth
