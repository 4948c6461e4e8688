// CommonOverlays.h: every common overlay of the application frame in one include, with the
// registration of the frame's component classes (AppComponents.h):
//   PopupManager, UIPopUp, UIPopUpButton   the message popup and its buttons
//   UIToast                                the self-closing short message
//   UIBaseNetworkProgress, UINetworkProgress  the busy indicator
//   UITopBar, UIAssetDirection             the counter bar and its fly-ups
//   UIItemPopup                            the reward popup
//   UIFade, UITouchIgnore, UITouchEffect   the fade, the touch blocker, the touch spark
//   UIPermissionPopup                      the first-start permission notice
// Thread rule: main thread only.
#pragma once

#include "app/AppComponents.h"
#include "app/PopupManager.h"
#include "app/UIAssetDirection.h"
#include "app/UIFade.h"
#include "app/UIItemPopup.h"
#include "app/UINetworkProgress.h"
#include "app/UIPermissionPopup.h"
#include "app/UIPopUp.h"
#include "app/UIPopUpButton.h"
#include "app/UIToast.h"
#include "app/UITopBar.h"
#include "app/UITouchEffect.h"
#include "app/UITouchIgnore.h"
