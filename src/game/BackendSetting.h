// BackendSetting.h: where the game's backend is, from the built-in resource "Settings/BackendSetting"
// (absent: the embedded backend with the defaults below). `--server URL` replaces SERVER_URL.
//   SERVER_URL:        a running quillmoth-server ("http://127.0.0.1:8400"); empty: the game starts
//                      the backend inside its own process (GameBackend.h).
//   PROJECT_ID, API_KEY, REGION: the backend project (the API key names the project to the identity
//                      service; it is not a secret).
//   PROVIDER_KEY_FILE: the key the desktop sign-in stand-in signs provider tokens with, for a server
//                      run in its local provider mode with the same file; empty: the embedded
//                      backend's key file, or "local-provider-key" in the data folder.
//   WEB_CLIENT_ID:     the Google web client id the sign-in asks tokens for.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/record.h"

namespace Quillmoth {

struct BackendSetting {
    std::string SERVER_URL;
    std::string PROJECT_ID = "quillmoth-local";
    std::string API_KEY = "quillmoth-local-api-key";
    std::string REGION = "local";
    std::string PROVIDER_KEY_FILE;
    std::string WEB_CLIENT_ID = "000000000000-localstandinwebclient00000000000.apps.googleusercontent.com";
    QM_RECORD(BackendSetting, SERVER_URL, PROJECT_ID, API_KEY, REGION, PROVIDER_KEY_FILE, WEB_CLIENT_ID)

    // The settings of the running engine's resources; the defaults, with a warning, when unreadable.
    static BackendSetting Load();
};

}  // namespace Quillmoth
