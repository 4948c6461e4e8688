// JwtCodec.h: compact JWS tokens (header.claims.signature), made and checked with a key ring.
//
// Decode is the parser of untrusted token text: three base64url parts, a header and claims that are
// JSON objects, bounded length. Check verifies a decoded token against a ring: the key is found by the
// header's "kid", and the header's "alg" must equal that key's pinned algorithm ("none", or HS256 shown
// to an RS256 key, is refused before any signature work). Time and audience checks belong to the
// caller (IdTokenService, ProviderVerifier), which knows which claims its tokens need.
// Thread rule: pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace Quillmoth {

class TokenKey;
class TokenKeyRing;

struct DecodedJwt {
    Json header;               // a JSON object
    Json claims;               // a JSON object
    std::string signingInput;  // "header.claims" as sent
    std::string signature;     // raw bytes
};

enum class JwtCheck { Ok, Malformed, UnknownKey, WrongAlgorithm, BadSignature };

class JwtCodec {
public:
    static constexpr size_t kMaxTokenBytes = 8192;

    static std::optional<DecodedJwt> Decode(std::string_view token);
    static JwtCheck Check(const DecodedJwt& jwt, const TokenKeyRing& ring);
    // A signed token with header {"alg", "kid", "typ": "JWT"} and the given claims; empty on failure.
    static std::string Encode(const Json& claims, const TokenKey& key);
};

}  // namespace Quillmoth
