/*
 * Splits, verifies and builds signed tokens, with no state kept between calls. Decode only proves
 * the shape of the text, so its claims mean nothing until Check has returned Ok for the same
 * DecodedJwt. Encode goes the other way and writes the alg and kid that Check later reads to find
 * the key.
 */
#include "identity/JwtCodec.h"

#include "Crypto.h"
#include "JsonLimits.h"
#include "identity/TokenKeyRing.h"

namespace Quillmoth {

std::optional<DecodedJwt> JwtCodec::Decode(std::string_view token) {
    if (token.empty() || token.size() > kMaxTokenBytes) return std::nullopt;
    const size_t first = token.find('.');
    if (first == std::string_view::npos) return std::nullopt;
    // Exactly two dots are required: "a.b.c" gives first = 1 and second = 3, while "a.b" and
    // "a.b.c.d" are both refused.
    const size_t second = token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return std::nullopt;
    const auto header = Crypto::Base64UrlDecode(token.substr(0, first));
    const auto claims = Crypto::Base64UrlDecode(token.substr(first + 1, second - first - 1));
    const auto signature = Crypto::Base64UrlDecode(token.substr(second + 1));
    if (!header || !claims || !signature || signature->empty()) return std::nullopt;
    DecodedJwt out;
    out.header = JsonLimits::Parse(*header, 8);
    out.claims = JsonLimits::Parse(*claims, 8);
    if (!out.header.is_object() || !out.claims.is_object()) return std::nullopt;
    // The signature covers the text as sent. Dumping the parsed JSON again could change spacing or
    // key order and break verification.
    out.signingInput = std::string(token.substr(0, second));
    out.signature = *signature;
    return out;
}

JwtCheck JwtCodec::Check(const DecodedJwt& jwt, const TokenKeyRing& ring) {
    const auto alg = jwt.header.find("alg");
    const auto kid = jwt.header.find("kid");
    if (alg == jwt.header.end() || !alg->is_string() || kid == jwt.header.end() || !kid->is_string()) {
        return JwtCheck::Malformed;
    }
    const TokenKey* key = ring.Find(kid->get_ref<const std::string&>());
    if (!key) return JwtCheck::UnknownKey;
    // Compared before Verify, so the token cannot choose how the key is used.
    if (alg->get_ref<const std::string&>() != key->AlgorithmName()) return JwtCheck::WrongAlgorithm;
    return key->Verify(jwt.signingInput, jwt.signature) ? JwtCheck::Ok : JwtCheck::BadSignature;
}

std::string JwtCodec::Encode(const Json& claims, const TokenKey& key) {
    Json header = {{"alg", key.AlgorithmName()}, {"kid", key.Kid()}, {"typ", "JWT"}};
    std::string input = Crypto::Base64UrlEncode(header.dump()) + "." + Crypto::Base64UrlEncode(claims.dump());
    const std::string signature = key.Sign(input);
    // A failed signing yields an empty string, not a token with an empty third part.
    if (signature.empty()) return {};
    return input + "." + Crypto::Base64UrlEncode(signature);
}

}  // namespace Quillmoth
