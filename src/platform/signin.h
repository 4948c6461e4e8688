// signin.h: the sign-in providers' own steps, before the identity service (platform/auth.h) sees
// their proof.
//
// The platform's game-services player check (yes or no), the Google sign-in (an ID token issued for
// the backend's web client id), the Facebook login (an access token) and the Apple sign-in (an ID
// token). Each answer reaches its completion on the frame loop, exactly once, a frame or more after
// the call; an empty token means the player cancelled or the provider failed. The Google sign-in may
// never answer (the caller keeps its own limit); Abandon drops every answer still owed and closes
// whatever the provider shows. Phones put the providers' SDKs behind it; the desktop and the tests
// use the stand-in of platform/local (LocalProviderSignIn.h). The composition root installs one as
// Seam<ProviderSignIn> (platform/Seam.h); without one, every provider step fails at once.
// Tokens are secrets: nothing here writes one to the log.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>

namespace Quillmoth {

// What the Google sign-in asks for.
struct GoogleSignInConfig {
    std::string webClientId;     // the backend's OAuth 2.0 web client id (a deployment setting)
    bool requestEmail = true;    // the account's e-mail address
    bool requestIdToken = true;  // an ID token for the web client id
    bool useGameSignIn = false;  // sign in through the game services instead
};

class ProviderSignIn {
public:
    using BoolAnswer = std::function<void(bool ok)>;
    using TokenAnswer = std::function<void(const std::string& token)>;

    virtual ~ProviderSignIn() = default;

    // The platform's game services know a local player.
    virtual void AuthenticateGameServices(BoolAnswer done) = 0;
    // A Google ID token; may never answer.
    virtual void SignInGoogle(const GoogleSignInConfig& config, TokenAnswer done) = 0;
    // Forgets the Google account chosen in this run.
    virtual void SignOutGoogle() = 0;
    // A Facebook access token.
    virtual void LoginFacebook(TokenAnswer done) = 0;
    // An Apple ID token.
    virtual void SignInApple(TokenAnswer done) = 0;
    // Drops every answer still owed (their completions never run) and closes any provider screen.
    virtual void Abandon() = 0;
};

}  // namespace Quillmoth
