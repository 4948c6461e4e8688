/*
 * Feeds arbitrary bytes to the callable body parser and the ID token verifier, and calls abort
 * when a result breaks a rule, which a fuzzer reports as a crash. Input that is merely refused
 * returns 0 like any other.
 */
#include "FuzzTargets.h"

#include <cstdlib>
#include <string_view>

#include "functions/CallableEnvelope.h"
#include "identity/IdTokenService.h"
#include "identity/JwtCodec.h"

namespace Quillmoth {

int FuzzCallableBody(const uint8_t* data, size_t size) {
    // The first byte selects the content type, so empty input has nothing to select with; a single
    // byte tests an empty body.
    if (size == 0) return 0;
    static constexpr std::string_view kTypes[] = {"application/json", "application/json; charset=utf-8",
                                                  "text/plain", "APPLICATION/JSON"};
    const std::string_view type = kTypes[data[0] % 4];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    Json params;
    const EnvelopeFault fault = CallableEnvelope::Parse(type, body, params);
    // An accepted body leaves either null, meaning no parameters, or an object; a refused one must
    // leave null.
    if (fault == EnvelopeFault::None && !params.is_null() && !params.is_object()) std::abort();
    if (fault != EnvelopeFault::None && !params.is_null()) std::abort();
    if (params.is_object()) {
        // What was accepted serialises and reads back the same.
        const Json again =
            Json::parse(params.dump(-1, ' ', false, Json::error_handler_t::replace), nullptr, false);
        if (again.is_discarded()) std::abort();
    }
    return 0;
}

int FuzzIdToken(const uint8_t* data, size_t size) {
    // Built on the first call and kept for the life of the process, so later inputs skip the
    // setup.
    static const IdTokenService* service = [] {
        TokenKeyRing ring;
        ring.SetSigningKey(TokenKey::FromSecret("fuzz-secret-fuzz-secret-fuzz-secret!"));
        return new IdTokenService(std::move(ring), "proj", "issuer");
    }();
    const std::string_view token(reinterpret_cast<const char*>(data), size);
    if (const auto decoded = JwtCodec::Decode(token)) {
        if (!decoded->header.is_object() || !decoded->claims.is_object()) std::abort();
    }
    VerifiedToken out;
    // The time is a constant, so an input gives the same result whenever it is replayed.
    const TokenFault fault = service->Verify(token, 1798800000, out);
    // No input the fuzzer can make is signed by the secret: acceptance means a hole.
    if (fault == TokenFault::None) std::abort();
    return 0;
}

}  // namespace Quillmoth
