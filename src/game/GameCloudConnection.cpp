/*
 * Hands out the current backend's clients and account path by looking the backend up on every
 * call, so nothing is cached here.
 */
#include "game/GameCloudConnection.h"

#include "game/GameBackend.h"

namespace Quillmoth {

namespace {

GameBackend* Started() {
    GameBackend* b = GameBackend::Current();
    return b && b->IsStarted() ? b : nullptr;
}

}  // namespace

// The pointer is borrowed: the backend's unique_ptr owns the client, so callers must not delete it
// or keep it past the backend.
AuthClient* GameCloudConnection::Auth() {
    GameBackend* b = Started();
    return b ? b->Auth() : nullptr;
}

AuthSession* GameCloudConnection::Session() {
    GameBackend* b = Started();
    return b ? b->Session() : nullptr;
}

FunctionsClient* GameCloudConnection::Functions() {
    GameBackend* b = Started();
    return b ? b->Functions() : nullptr;
}

std::string GameCloudConnection::AccountFile() {
    GameBackend* b = Started();
    return b ? b->AccountFile() : std::string();
}

}  // namespace Quillmoth
