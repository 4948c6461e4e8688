// AssetBundleSetting.h: the build's settings for content bundles.
//
// Read once from the built-in resource "Settings/AssetBundleSetting" (a JSON object with these
// fields; absent fields keep their defaults). The shipped defaults play from built-in resources:
// bundle type Local, so no bundle asset is loaded until content delivery is switched on.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/record.h"

namespace Quillmoth {

QM_ENUM(kBUNDLE_TYPE, None = 0, Server = 1, Local = 2)
QM_ENUM(kSHEET_TYPE, None = 0, Always = 1, Possible = 2)

struct AssetBundleSetting {
    kBUNDLE_TYPE m_BundleType = kBUNDLE_TYPE::Local;  // bundle assets are loaded only when Server
    kSHEET_TYPE m_SheetType = kSHEET_TYPE::None;      // whether JSON texts come from the data sheets
    std::string m_BundleResourcePath;                 // prefix of every asset path inside a bundle
    std::string m_ServerURL;                          // content server base address
    QM_RECORD(AssetBundleSetting, m_BundleType, m_SheetType, m_BundleResourcePath, m_ServerURL)

    // The settings of this build (read on first use).
    static const AssetBundleSetting& Current();
    // Forgets the read settings (the next use reads them again).
    static void Reset();
};

}  // namespace Quillmoth
