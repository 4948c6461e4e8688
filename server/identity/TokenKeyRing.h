// TokenKeyRing.h: the keys a server signs and verifies tokens with, found by key id.
//
// One current key signs; it and any number of previous keys verify (rotation: a new key signs, tokens
// signed by the old one stay valid until they expire). A token without a "kid", or with one that is not
// in the ring, is refused.
// Thread rule: filled before the server starts, then read-only; any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "identity/TokenKey.h"

namespace Quillmoth {

class TokenKeyRing {
public:
    // The key that signs new tokens (also verifies). Must be able to sign.
    void SetSigningKey(std::shared_ptr<TokenKey> key);
    // A key that only verifies (a previous signing key).
    void AddVerifyKey(std::shared_ptr<TokenKey> key);

    const TokenKey* SigningKey() const { return m_Signing.get(); }
    const TokenKey* Find(std::string_view kid) const;
    bool Empty() const { return m_Keys.empty(); }

private:
    std::shared_ptr<TokenKey> m_Signing;
    std::vector<std::shared_ptr<TokenKey>> m_Keys;  // all keys, the signing key first
};

}  // namespace Quillmoth
