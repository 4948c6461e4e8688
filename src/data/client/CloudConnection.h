// CloudConnection.h: what the client's sign-in and request managers reach the backend with.
//
// The composition root owns the transports for the whole run (they outlive restarts) and installs
// an implementation as Seam<CloudConnection> (platform/Seam.h) that hands them out: the identity
// client, the signed-in account's session (the token source of the callable functions), the
// callable-function client, and the file the saved account is kept in. Without one, the cloud SDK
// is not ready: sign-in fails and no request is sent.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/auth.h"
#include "platform/authsession.h"
#include "platform/functions.h"

namespace Quillmoth {

class CloudConnection {
public:
    virtual ~CloudConnection() = default;
    virtual AuthClient* Auth() = 0;
    virtual AuthSession* Session() = 0;
    virtual FunctionsClient* Functions() = 0;
    // Where the signed-in account is saved between runs (owner-only); "" keeps none.
    virtual std::string AccountFile() = 0;
};

}  // namespace Quillmoth
