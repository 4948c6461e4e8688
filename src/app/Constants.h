// Constants.h: fixed values of the game: the screen template paths, and (from DataConstants) the
// build version, the fixed item codes and shop entries and the keys of the tuning values.
//
// Every template path has the form "Prefabs/UI/" + folder + "/" + the class of the layer or widget it
// makes. Templates are read from the built-in resources, never from downloaded content.
// Thread rule: constants; any thread.
#pragma once

#include <array>

#include "data/DataConstants.h"

namespace Quillmoth {

// Gathers request codes, one refusal code and template paths; public inheritance lets callers
// reach the DataConstants values through Constants:: as well. The static constexpr members are
// implicitly inline, so the header can be included in many places without separate definitions.
// Each path is a pointer to a string literal, so two paths must be compared by their text, not by
// pointer. kALL_PREFAB_PATHS has its size written by hand: more than 79 initialisers fail to
// compile and fewer leave null pointers at its end, so the number must change together with the
// list.
class Constants : public DataConstants {
public:
    // Server requests: the operation codes sent as "API_TYPE" (one code space per callable function)
    // and the refusal code of an account active on another device.
    static constexpr int kAPI_TYPE_USER_GET_ALL = 1;                  // "user"
    // The number stays taken in the "user" space although attendance goes out as 12; a second
    // "user" operation with code 2 could not be told from this one by its API_TYPE.
    static constexpr int kAPI_TYPE_USER_ATTENDANCE = 2;               // "user" (never sent: _V2 is)
    // Equal numbers in different functions do not clash: 3 is also STORY_SELECT_BUY,
    // SHOP_REWARDED_AD, MISSION_REDUCTION and MAIL_DELETE. A code means something only together
    // with the function it is sent to.
    static constexpr int kAPI_TYPE_USER_PUZZLE_REWARD = 3;            // "user"
    // Clothes are split over two functions: equipping goes to "user", while selling
    // (kAPI_TYPE_SHOP_SELL_CLOTHES) goes to "shop".
    static constexpr int kAPI_TYPE_USER_EQUIP_CLOTHES = 4;            // "user"
    static constexpr int kAPI_TYPE_USER_SHARE_SNS = 5;                // "user"
    static constexpr int kAPI_TYPE_USER_REVIEW = 6;                   // "user"
    // Separate from kAPI_TYPE_USER_PUZZLE_REWARD (3); both go to "user", so the two numbers have
    // to stay different.
    static constexpr int kAPI_TYPE_USER_EXCHANGE_PUZZLE_PIECE = 7;    // "user"
    // The name lacks USER, but the code belongs to the "user" space and occupies 8 there. Look for
    // it too when choosing a new "user" code.
    static constexpr int kAPI_TYPE_TUTORIAL_CLEAR = 8;                // "user"
    // The "user" codes jump from 8 to 12; 9 to 11 have no constant here, so the next number cannot
    // be found by counting lines.
    static constexpr int kAPI_TYPE_USER_ATTENDANCE_V2 = 12;           // "user"
    static constexpr int kAPI_TYPE_USER_ACCOUNT_DROP = 13;            // "user"
    // Numbering starts again with each function, so this 1 is unrelated to kAPI_TYPE_USER_GET_ALL.
    // Clearing a story is sent as 11.
    static constexpr int kAPI_TYPE_STORY_CLEAR = 1;                   // "story" (never sent: _V2 is)
    static constexpr int kAPI_TYPE_STORY_SEND_GIFT = 2;               // "story"
    static constexpr int kAPI_TYPE_STORY_SELECT_BUY = 3;              // "story"
    // Buying an option (3) and taking its reward (4) are separate requests, just as the stored
    // state keeps PURCHASE_SELECT apart from REWARDED_SELECT.
    static constexpr int kAPI_TYPE_STORY_SELECT_REWARD = 4;           // "story"
    static constexpr int kAPI_TYPE_STORY_START = 5;                   // "story"
    static constexpr int kAPI_TYPE_STORY_INPUT_NAME = 6;              // "story"
    static constexpr int kAPI_TYPE_STORY_RESET = 7;                   // "story"
    static constexpr int kAPI_TYPE_STORY_USE_HINT = 8;                // "story"
    static constexpr int kAPI_TYPE_STORY_SKIP = 9;                    // "story"
    static constexpr int kAPI_TYPE_STORY_OBTAIN_EPISODE_REWARD = 10;  // "story"
    // The story codes run from 1 to 11 without a gap, so 12 is the first number without a constant
    // in this space.
    static constexpr int kAPI_TYPE_STORY_CLEAR_V2 = 11;               // "story"
    static constexpr int kAPI_TYPE_SHOP_PURCHASE = 1;                 // "shop"
    static constexpr int kAPI_TYPE_SHOP_SELL_CLOTHES = 2;             // "shop"
    static constexpr int kAPI_TYPE_SHOP_REWARDED_AD = 3;              // "shop"
    static constexpr int kAPI_TYPE_SHOP_OFFERWALL = 4;                // "shop"
    static constexpr int kAPI_TYPE_MISSION_START = 1;                 // "mission"
    static constexpr int kAPI_TYPE_MISSION_CHANGE = 2;                // "mission"
    static constexpr int kAPI_TYPE_MISSION_REDUCTION = 3;             // "mission"
    static constexpr int kAPI_TYPE_MISSION_COMPLETE = 4;              // "mission"
    // A code of its own beside kAPI_TYPE_MISSION_CHANGE (2), so API_TYPE alone tells the two kinds
    // of change apart.
    static constexpr int kAPI_TYPE_MISSION_FREE_CHANGE = 5;           // "mission"
    static constexpr int kAPI_TYPE_MAIL_OPEN = 1;                     // "mail"
    static constexpr int kAPI_TYPE_MAIL_OBTAIN = 2;                   // "mail"
    static constexpr int kAPI_TYPE_MAIL_DELETE = 3;                   // "mail"
    // Travels the other way from the kAPI_TYPE codes: it comes back as the reason for a refusal
    // and is not a value for API_TYPE.
    static constexpr int kERROR_DUPLICATE_ACCESS = 9000;

    // Attendance
    static constexpr const char* kPREFAB_UI_ATTENDANCE = "Prefabs/UI/Attendance/UIAttendance";
    // Common
    static constexpr const char* kPREFAB_UI_COMMON_ASSET_DIRECTION = "Prefabs/UI/Common/UIAssetDirection";
    // The last part, UIFade, is also the name under which RegisterAppComponents binds the class.
    // The two strings are written separately, so a rename has to reach both.
    static constexpr const char* kPREFAB_UI_COMMON_FADE = "Prefabs/UI/Common/UIFade";
    // COMMON tells the folder, not who registers the component: RegisterAppComponents has no entry
    // for UIFavorEffect.
    static constexpr const char* kPREFAB_UI_COMMON_FAVOR_EFFECT = "Prefabs/UI/Common/UIFavorEffect";
    static constexpr const char* kPREFAB_UI_COMMON_ITEM_POPUP = "Prefabs/UI/Common/UIItemPopup";
    // The layer hides itself in UINetworkProgress::Initialization, so making it from this template
    // does not yet put a busy sign on the screen.
    static constexpr const char* kPREFAB_UI_COMMON_NETWORK_PROGRESS = "Prefabs/UI/Common/UINetworkProgress";
    static constexpr const char* kPREFAB_UI_COMMON_PERMISSION_POPUP = "Prefabs/UI/Common/UIPermissionPopup";
    // Code that shows a toast can take one from PoolManager by type, as
    // AppDataObserver::ShowShopPrompt does, without naming this path.
    static constexpr const char* kPREFAB_UI_COMMON_TOAST = "Prefabs/UI/Common/UIToast";
    // Spelled UITopbar, while the component is registered as UITopBar. Path and component name are
    // separate keys, so do not derive one from the other.
    static constexpr const char* kPREFAB_UI_COMMON_TOP_BAR = "Prefabs/UI/Common/UITopbar";
    // UITouchEffect::Play gives the widget back to PoolManager after kDuration, so code holding a
    // pointer to one must not count on it beyond that time.
    static constexpr const char* kPREFAB_UI_COMMON_TOUCH_EFFECT = "Prefabs/UI/Common/UITouchEffect";
    static constexpr const char* kPREFAB_UI_COMMON_TOUCH_IGNORE = "Prefabs/UI/Common/UITouchIgnore";
    // Ends in PopUp, whereas the next path ends in Popup. Both spellings occur among the
    // templates, so copy a path letter for letter instead of composing it.
    static constexpr const char* kPREFAB_UI_COMMON_CURRENCY_SALE_POPUP =
        "Prefabs/UI/Common/UICurrencySalePopUp";
    static constexpr const char* kPREFAB_UI_COMMON_FREE_CHARGE_POPUP = "Prefabs/UI/Common/UIFreeChargePopup";
    // Diary
    static constexpr const char* kPREFAB_UI_DIARY = "Prefabs/UI/Diary/UIDiary";
    // Three folders have an illustration template of their own: this one, Ending's UIEndingIllust
    // and Story's UIIllust. The constants differ only in the middle word, so check it when copying
    // a line.
    static constexpr const char* kPREFAB_UI_DIARY_ILLUST = "Prefabs/UI/Diary/UIDiaryIllust";
    static constexpr const char* kPREFAB_UI_DIARY_MEMORY_BUTTON = "Prefabs/UI/Diary/UIDiaryMemoryButton";
    static constexpr const char* kPREFAB_UI_DIARY_TAB = "Prefabs/UI/Diary/UIDiaryTab";
    // The class is UIPuzzleSlot, without Diary; the constant takes that word from the folder.
    static constexpr const char* kPREFAB_UI_DIARY_PUZZLE_SLOT = "Prefabs/UI/Diary/UIPuzzleSlot";
    // Ending
    static constexpr const char* kPREFAB_UI_ENDING = "Prefabs/UI/Ending/UIEnding";
    static constexpr const char* kPREFAB_UI_ENDING_ILLUST = "Prefabs/UI/Ending/UIEndingIllust";
    // Lobby
    static constexpr const char* kPREFAB_UI_LOBBY = "Prefabs/UI/Lobby/UILobby";
    // Not the character of the story screen: that one is kPREFAB_UI_STORY_CHARACTER (UICharacter),
    // and the character popup is a third template in the Popup folder.
    static constexpr const char* kPREFAB_UI_LOBBY_CHARACTER = "Prefabs/UI/Lobby/UILobbyCharacter";
    static constexpr const char* kPREFAB_UI_LOBBY_NAV = "Prefabs/UI/Lobby/UILobbyNav";
    // Packages have a template in three folders: this icon, the popup kPREFAB_UI_POPUP_PACKAGE and
    // the shop's kPREFAB_UI_SHOP_PACKAGE_SLOT.
    static constexpr const char* kPREFAB_UI_LOBBY_PACKAGE_ICON = "Prefabs/UI/Lobby/UILobbyPackageIcon";
    // The class name starts with UIStory, yet the template lies in the Lobby folder, as does its
    // spot on the next line; a search of the Story folder finds neither.
    static constexpr const char* kPREFAB_UI_LOBBY_PROGRESS = "Prefabs/UI/Lobby/UIStoryProgress";
    static constexpr const char* kPREFAB_UI_LOBBY_PROGRESS_SPOT = "Prefabs/UI/Lobby/UIStoryProgressSpot";
    // Mail
    static constexpr const char* kPREFAB_UI_MAIL = "Prefabs/UI/Mail/UIMail";
    static constexpr const char* kPREFAB_UI_MAIL_POPUP = "Prefabs/UI/Mail/UIMailPopup";
    static constexpr const char* kPREFAB_UI_MAIL_REWARD_SLOT = "Prefabs/UI/Mail/UIMailRewardSlot";
    // One of two slot templates for mail; the one above, UIMailRewardSlot, is a different class,
    // so the two paths cannot be exchanged.
    static constexpr const char* kPREFAB_UI_MAIL_SLOT = "Prefabs/UI/Mail/UIMailSlot";
    // A second popup beside UIMailPopup, with a class of its own.
    static constexpr const char* kPREFAB_UI_MAIL_SELECT_POPUP = "Prefabs/UI/Mail/UIMailSelectPopup";
    // Popup
    static constexpr const char* kPREFAB_UI_POPUP = "Prefabs/UI/Popup/UIPopup";
    // In the Popup folder, but the constant does not begin with kPREFAB_UI_POPUP like its
    // neighbours, so a search by that prefix misses it. The class is spelled with PopUp.
    static constexpr const char* kPREFAB_UI_PRIVACY_POPUP = "Prefabs/UI/Popup/UIPrivacyPopUp";
    static constexpr const char* kPREFAB_UI_POPUP_CHARACTER = "Prefabs/UI/Popup/UICharacterPopup";
    // Makes a UICustomButton, which is not the UIPopUpButton that RegisterAppComponents registers.
    static constexpr const char* kPREFAB_UI_POPUP_CUSTOM_BUTTON = "Prefabs/UI/Popup/UICustomButton";
    static constexpr const char* kPREFAB_UI_POPUP_EPISODE_REWARD_POPUP =
        "Prefabs/UI/Popup/UIEpisodeRewardPopup";
    // A screen path, not to be mixed up with kAPI_TYPE_STORY_INPUT_NAME, the request code with a
    // similar name; the types differ, so the compiler catches most mix-ups.
    static constexpr const char* kPREFAB_UI_POPUP_INPUT_NAME = "Prefabs/UI/Popup/UIInputName";
    static constexpr const char* kPREFAB_UI_POPUP_PACKAGE = "Prefabs/UI/Popup/UIPackagePopup";
    static constexpr const char* kPREFAB_UI_POPUP_SHARE = "Prefabs/UI/Popup/UISharePopup";
    // STORY belongs to the class name here; the template is in the Popup folder, not in Story.
    static constexpr const char* kPREFAB_UI_POPUP_STORY_OBJECT = "Prefabs/UI/Popup/UIStoryObjectPopup";
    static constexpr const char* kPREFAB_UI_POPUP_VIEW_CHANCE = "Prefabs/UI/Popup/UIViewChance";
    static constexpr const char* kPREFAB_UI_POPUP_VIEW_CHANCE_TITLE = "Prefabs/UI/Popup/UIViewChanceTitle";
    // The class has the extra word Element that the constant leaves out, so the path cannot be
    // guessed from the constant's name.
    static constexpr const char* kPREFAB_UI_POPUP_VIEW_CHANCE_SLOT =
        "Prefabs/UI/Popup/UIViewChanceElementSlot";
    // Mission
    static constexpr const char* kPREFAB_UI_MISSION = "Prefabs/UI/Mission/UIMission";
    // The template of a screen; the requests that change a mission are kAPI_TYPE_MISSION_CHANGE
    // and kAPI_TYPE_MISSION_FREE_CHANGE.
    static constexpr const char* kPREFAB_UI_MISSION_CHANGE = "Prefabs/UI/Mission/UIMissionChange";
    // Room
    static constexpr const char* kPREFAB_UI_GIFT_SLOT = "Prefabs/UI/Room/UIGiftSlot";
    static constexpr const char* kPREFAB_UI_ROOM = "Prefabs/UI/Room/UIRoom";
    static constexpr const char* kPREFAB_UI_ROOM_INFO = "Prefabs/UI/Room/UIRoomInfo";
    // The Room folder holds two slot templates, this one and UIGiftSlot, whose constant does not
    // mention ROOM.
    static constexpr const char* kPREFAB_UI_ROOM_SLOT = "Prefabs/UI/Room/UIRoomSlot";
    // Also in the Room folder, though the constant does not say so.
    static constexpr const char* kPREFAB_UI_SPECIAL_SELECTOR = "Prefabs/UI/Room/UISpecialSelector";
    // Setting
    static constexpr const char* kPREFAB_UI_SETTING = "Prefabs/UI/Setting/UISetting";
    // The language and account templates lie in the Setting folder, but their constants leave
    // SETTING out; only kPREFAB_UI_SETTING itself has it.
    static constexpr const char* kPREFAB_UI_LANGUAGE = "Prefabs/UI/Setting/UILanguage";
    static constexpr const char* kPREFAB_UI_LANGUAGE_SLOT = "Prefabs/UI/Setting/UILanguageSlot";
    static constexpr const char* kPREFAB_UI_ACCOUNT_LINK = "Prefabs/UI/Setting/UIAccountLink";
    // Shop
    static constexpr const char* kPREFAB_UI_SHOP = "Prefabs/UI/Shop/UIShop";
    // Items and packages have separate slot classes, so a shop list needs the path that fits the
    // kind of entry it shows.
    static constexpr const char* kPREFAB_UI_SHOP_ITEM_SLOT = "Prefabs/UI/Shop/UIShopItemSlot";
    static constexpr const char* kPREFAB_UI_SHOP_PACKAGE_SLOT = "Prefabs/UI/Shop/UIShopPackageSlot";
    // Story
    static constexpr const char* kPREFAB_UI_STORY_DEBUG = "Prefabs/UI/Story/UIDebug";
    // From UIDebug down to UISelectTimer the class names leave out the word Story that their
    // constants carry, so searching for a class such as UIStoryIllust finds nothing.
    static constexpr const char* kPREFAB_UI_STORY_ILLUST = "Prefabs/UI/Story/UIIllust";
    static constexpr const char* kPREFAB_UI_STORY_ILLUST_SLOT = "Prefabs/UI/Story/UIIllustSlot";
    static constexpr const char* kPREFAB_UI_STORY_LOG = "Prefabs/UI/Story/UILog";
    // The slot is a template apart from UILog, so changing one layout leaves the other as it is.
    static constexpr const char* kPREFAB_UI_STORY_LOG_SLOT = "Prefabs/UI/Story/UILogSlot";
    static constexpr const char* kPREFAB_UI_STORY_BACKGROUND = "Prefabs/UI/Story/UIBackground";
    static constexpr const char* kPREFAB_UI_STORY_CHARACTER = "Prefabs/UI/Story/UICharacter";
    static constexpr const char* kPREFAB_UI_STORY_SCREEN_EFFECT = "Prefabs/UI/Story/UIScreenEffect";
    static constexpr const char* kPREFAB_UI_STORY_SCRIPT = "Prefabs/UI/Story/UIScript";
    static constexpr const char* kPREFAB_UI_STORY_SELECT = "Prefabs/UI/Story/UISelect";
    // The timer is a template of its own and not part of UISelect's path; a screen that needs both
    // has to make both.
    static constexpr const char* kPREFAB_UI_STORY_SELECT_TIMER = "Prefabs/UI/Story/UISelectTimer";
    // From here on the class names in this group carry Story again, unlike the ones above.
    static constexpr const char* kPREFAB_UI_STORY_OPTION = "Prefabs/UI/Story/UIStoryOption";
    static constexpr const char* kPREFAB_UI_STORY_LOGO = "Prefabs/UI/Story/UIStoryLogo";
    static constexpr const char* kPREFAB_UI_STORY_END_SIGN = "Prefabs/UI/Story/UIStoryEndSign";
    // Notice
    static constexpr const char* kPREFAB_UI_NOTICE = "Prefabs/UI/Notice/UINotice";
    // Title
    static constexpr const char* kPREFAB_UI_TITLE = "Prefabs/UI/Title/UITitle";
    // ValidClient
    static constexpr const char* kPREFAB_UI_VALID_CLIENT = "Prefabs/UI/ValidClient/UIValidClient";
    // Wardrobe
    static constexpr const char* kPREFAB_UI_WARDROBE = "Prefabs/UI/Wardrobe/UIWardrobe";
    // The wardrobe's popup is kept in its own folder rather than under Popup, as the mail popups
    // are in Mail.
    static constexpr const char* kPREFAB_UI_WARDROBE_POPUP = "Prefabs/UI/Wardrobe/UIWardrobePopup";
    static constexpr const char* kPREFAB_UI_WARDROBE_SLOT = "Prefabs/UI/Wardrobe/UIWardrobeSlot";
    // Tutorial
    static constexpr const char* kPREFAB_UI_TUTORIAL = "Prefabs/UI/Tutorial/UITutorial";
    // Age
    static constexpr const char* kPREFAB_UI_COMMON_AGE_POPUP = "Prefabs/UI/Age/UIAgePopUp";
    // Both age constants say COMMON, but their folder is Age and not Common; moving the templates
    // to match the names would break these paths.
    static constexpr const char* kPREFAB_UI_COMMON_AGE_SLOT = "Prefabs/UI/Age/UIAgeSlot";

    // Every template path above, in the order listed.
    static constexpr std::array<const char*, 79> kALL_PREFAB_PATHS = {kPREFAB_UI_ATTENDANCE,
                                                                      kPREFAB_UI_COMMON_ASSET_DIRECTION,
                                                                      kPREFAB_UI_COMMON_FADE,
                                                                      kPREFAB_UI_COMMON_FAVOR_EFFECT,
                                                                      kPREFAB_UI_COMMON_ITEM_POPUP,
                                                                      kPREFAB_UI_COMMON_NETWORK_PROGRESS,
                                                                      kPREFAB_UI_COMMON_PERMISSION_POPUP,
                                                                      kPREFAB_UI_COMMON_TOAST,
                                                                      kPREFAB_UI_COMMON_TOP_BAR,
                                                                      kPREFAB_UI_COMMON_TOUCH_EFFECT,
                                                                      kPREFAB_UI_COMMON_TOUCH_IGNORE,
                                                                      kPREFAB_UI_COMMON_CURRENCY_SALE_POPUP,
                                                                      kPREFAB_UI_COMMON_FREE_CHARGE_POPUP,
                                                                      kPREFAB_UI_DIARY,
                                                                      kPREFAB_UI_DIARY_ILLUST,
                                                                      kPREFAB_UI_DIARY_MEMORY_BUTTON,
                                                                      kPREFAB_UI_DIARY_TAB,
                                                                      kPREFAB_UI_DIARY_PUZZLE_SLOT,
                                                                      kPREFAB_UI_ENDING,
                                                                      kPREFAB_UI_ENDING_ILLUST,
                                                                      kPREFAB_UI_LOBBY,
                                                                      kPREFAB_UI_LOBBY_CHARACTER,
                                                                      kPREFAB_UI_LOBBY_NAV,
                                                                      kPREFAB_UI_LOBBY_PACKAGE_ICON,
                                                                      kPREFAB_UI_LOBBY_PROGRESS,
                                                                      kPREFAB_UI_LOBBY_PROGRESS_SPOT,
                                                                      kPREFAB_UI_MAIL,
                                                                      kPREFAB_UI_MAIL_POPUP,
                                                                      kPREFAB_UI_MAIL_REWARD_SLOT,
                                                                      kPREFAB_UI_MAIL_SLOT,
                                                                      kPREFAB_UI_MAIL_SELECT_POPUP,
                                                                      kPREFAB_UI_POPUP,
                                                                      kPREFAB_UI_PRIVACY_POPUP,
                                                                      kPREFAB_UI_POPUP_CHARACTER,
                                                                      kPREFAB_UI_POPUP_CUSTOM_BUTTON,
                                                                      kPREFAB_UI_POPUP_EPISODE_REWARD_POPUP,
                                                                      kPREFAB_UI_POPUP_INPUT_NAME,
                                                                      kPREFAB_UI_POPUP_PACKAGE,
                                                                      kPREFAB_UI_POPUP_SHARE,
                                                                      kPREFAB_UI_POPUP_STORY_OBJECT,
                                                                      kPREFAB_UI_POPUP_VIEW_CHANCE,
                                                                      kPREFAB_UI_POPUP_VIEW_CHANCE_TITLE,
                                                                      kPREFAB_UI_POPUP_VIEW_CHANCE_SLOT,
                                                                      kPREFAB_UI_MISSION,
                                                                      kPREFAB_UI_MISSION_CHANGE,
                                                                      kPREFAB_UI_GIFT_SLOT,
                                                                      kPREFAB_UI_ROOM,
                                                                      kPREFAB_UI_ROOM_INFO,
                                                                      kPREFAB_UI_ROOM_SLOT,
                                                                      kPREFAB_UI_SPECIAL_SELECTOR,
                                                                      kPREFAB_UI_SETTING,
                                                                      kPREFAB_UI_LANGUAGE,
                                                                      kPREFAB_UI_LANGUAGE_SLOT,
                                                                      kPREFAB_UI_ACCOUNT_LINK,
                                                                      kPREFAB_UI_SHOP,
                                                                      kPREFAB_UI_SHOP_ITEM_SLOT,
                                                                      kPREFAB_UI_SHOP_PACKAGE_SLOT,
                                                                      kPREFAB_UI_STORY_DEBUG,
                                                                      kPREFAB_UI_STORY_ILLUST,
                                                                      kPREFAB_UI_STORY_ILLUST_SLOT,
                                                                      kPREFAB_UI_STORY_LOG,
                                                                      kPREFAB_UI_STORY_LOG_SLOT,
                                                                      kPREFAB_UI_STORY_BACKGROUND,
                                                                      kPREFAB_UI_STORY_CHARACTER,
                                                                      kPREFAB_UI_STORY_SCREEN_EFFECT,
                                                                      kPREFAB_UI_STORY_SCRIPT,
                                                                      kPREFAB_UI_STORY_SELECT,
                                                                      kPREFAB_UI_STORY_SELECT_TIMER,
                                                                      kPREFAB_UI_STORY_OPTION,
                                                                      kPREFAB_UI_STORY_LOGO,
                                                                      kPREFAB_UI_NOTICE,
                                                                      kPREFAB_UI_TITLE,
                                                                      kPREFAB_UI_VALID_CLIENT,
                                                                      kPREFAB_UI_WARDROBE,
                                                                      kPREFAB_UI_WARDROBE_POPUP,
                                                                      kPREFAB_UI_WARDROBE_SLOT,
                                                                      kPREFAB_UI_TUTORIAL,
                                                                      kPREFAB_UI_COMMON_AGE_POPUP,
                                                                      kPREFAB_UI_COMMON_AGE_SLOT};
};

}  // namespace Quillmoth
