/*
 * Keeps one list of keys, the signing key in front and each key id once, and finds a key by
 * searching it from the start.
 */
#include "identity/TokenKeyRing.h"

namespace Quillmoth {

void TokenKeyRing::SetSigningKey(std::shared_ptr<TokenKey> key) {
    if (!key || !key->CanSign()) return;
    m_Signing = key;
    // Must come before the move below, which empties key.
    std::erase_if(m_Keys, [&](const auto& k) { return k->Kid() == key->Kid(); });
    m_Keys.insert(m_Keys.begin(), std::move(key));
}

void TokenKeyRing::AddVerifyKey(std::shared_ptr<TokenKey> key) {
    if (!key || Find(key->Kid())) return;
    m_Keys.push_back(std::move(key));
}

const TokenKey* TokenKeyRing::Find(std::string_view kid) const {
    for (const auto& key : m_Keys) {
        if (key->Kid() == kid) return key.get();
    }
    return nullptr;
}

}  // namespace Quillmoth
