// AssetBundleSetting.h: the build's settings for content bundles.
//
// Read once from the built-in resource "Settings/AssetBundleSetting" (a JSON object with these
// fields; absent fields keep their defaults). The shipped defaults play from built-in resources:
// bundle type Local, so no bundle asset is loaded until content delivery is switched on.
// The packing rules (m_OutPutPath, m_ListOfSettingData) are read by the bundle packer
// (quillmoth-pack) only: which folder or file of the content goes into which bundle.
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

QM_ENUM(kBUNDLE_TYPE, None = 0, Server = 1, Local = 2)
QM_ENUM(kSHEET_TYPE, None = 0, Always = 1, Possible = 2)

// One packing rule: the content folder (or file) TARGET goes into a bundle named after the folder
// (DirectoryName: TARGET's last part in lower case) or, for each file below it, after the file
// (FileName: the file's name without its extension, in lower case).
struct BundleSettingData {
    QM_NESTED_ENUM(kNAME_TYPE, DirectoryName = 0, FileName = 1)
    bool IS_ENABLE = true;
    std::string TARGET;  // a path relative to the content folder ("Textures/BG")
    kNAME_TYPE NAME_TYPE = kNAME_TYPE::DirectoryName;
    QM_RECORD(BundleSettingData, IS_ENABLE, TARGET, NAME_TYPE)
};

struct AssetBundleSetting {
    kBUNDLE_TYPE m_BundleType = kBUNDLE_TYPE::Local;  // bundle assets are loaded only when Server
    kSHEET_TYPE m_SheetType = kSHEET_TYPE::None;      // whether JSON texts come from the data sheets
    // prefix of every asset path inside a bundle (the shipped settings give
    // "Assets/Editor Default Resources/BundleResources/")
    std::string m_BundleResourcePath;
    std::string m_ServerURL;                             // content server base address
    std::string m_OutPutPath = "Assets/AssetBundles/";   // where the packer writes (a default)
    std::vector<BundleSettingData> m_ListOfSettingData;  // the packing rules, in order
    QM_RECORD(AssetBundleSetting, m_BundleType, m_SheetType, m_BundleResourcePath, m_ServerURL, m_OutPutPath,
              m_ListOfSettingData)

    // The settings of this build (read on first use).
    static const AssetBundleSetting& Current();
    // Forgets the read settings (the next use reads them again).
    static void Reset();
};

}  // namespace Quillmoth
