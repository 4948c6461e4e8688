// OverlaySupport.h: what the common overlays need from other subsystems, gathered in one place:
// interface sounds, the two text tables, owned item quantities, and the screens the overlays open
// (the shop, the settings) or tell (the lobby).
//
// Sounds go to SoundManager's interface channel and texts to TextManager. Quantities come from an
// installed source, else from DataManager::GetItemQty when the data manager of this build offers it
// (checked at compile time, so it is used from the build that adds it on), else they are 0.
// The screens the overlays open belong to later subsystems; their owners install the route once
// (SetShopOpener, SetSettingOpener, SetLobbyNotifier) and a route not installed does nothing.
//
// Messages to those screens carry enumerations with the receivers' member names (kSHOP_NOTIFY,
// kLOBBY_NOTIFY); receivers convert them by member name, as every layer message is converted.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/ClassEvent.h"
#include "platform/enum.h"
#include "presentation/SoundManager.h"

namespace Quillmoth {

class Sprite;

class OverlaySupport {
public:
    using kSFX = SoundManager::kSFX;

    // What the counter bar asks the shop to show.
    QM_NESTED_ENUM(kSHOP_NOTIFY, ShowPackage = 0, ShowItem = 1)
    // What the reward popup tells the lobby when it closes.
    QM_NESTED_ENUM(kLOBBY_NOTIFY, CheckEpisodeReward = 10)

    // ---- sounds
    // Plays an interface sound from the built-in resources or from the "SFX" content bundle.
    static void PlaySound(kSFX sfx, bool fromSfxBundle = false, float volume = 1.0f);
    // Raised for every interface sound asked for (its key, from the bundle), before it plays.
    static inline ClassEvent<std::string_view, bool> OnPlaySound;

    // ---- texts
    static std::string LocalText(int code);
    static std::string BundleText(int code);
    static std::string Text(int code, bool isBundle) { return isBundle ? BundleText(code) : LocalText(code); }

    // ---- items
    // The quantity the player owns: the installed source, else the data manager's, else 0.
    static int64_t GetItemQty(int itemCode);
    static void SetItemQtySource(std::function<int64_t(int)> source) { s_ItemQtySource = std::move(source); }
    // Shows an item's icon through SpriteManager (the "Item" atlas). While that atlas lacks the icon
    // (a build without item pictures), the sprite keeps its own atlas and shows the matching sample
    // icon (gems, hints, tickets), so the overlay is never left without a picture.
    static void UpdateItemIcon(Sprite* sprite, int itemCode, bool makePixelPerfect);
    static const char* SampleIconName(int itemCode);

    // ---- screens
    static void SetShopOpener(std::function<void(Enum)> open) { s_ShopOpener = std::move(open); }
    static void SetSettingOpener(std::function<void()> open) { s_SettingOpener = std::move(open); }
    static void SetLobbyNotifier(std::function<void(Enum)> notify) { s_LobbyNotifier = std::move(notify); }
    // Pushes the shop and notifies it with `notify`.
    static void OpenShop(Enum notify);
    // Pushes the settings screen.
    static void OpenSetting();
    static void NotifyLobby(Enum notify);

    // Forgets every installed source and route and every sound listener (a restart of a test).
    static void Reset();

private:
    static inline std::function<int64_t(int)> s_ItemQtySource;  // owned quantities, when installed
    static inline std::function<void(Enum)> s_ShopOpener;       // pushes and notifies the shop
    static inline std::function<void()> s_SettingOpener;        // pushes the settings screen
    static inline std::function<void(Enum)> s_LobbyNotifier;    // notifies the lobby
};

}  // namespace Quillmoth
