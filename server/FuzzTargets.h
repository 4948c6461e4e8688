// FuzzTargets.h: the entry points of the server's fuzz targets, shared by the libFuzzer programs
// (fuzz/) and the test that replays their seed corpora in every test run.
//
// Each takes any bytes, must never crash, and aborts when an invariant breaks: the callable body
// parser yields an object or no parameters; the token verifier never accepts a token that the fixed
// test key did not sign.
// Thread rule: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quillmoth {

// The first byte picks the content type; the rest is the body.
int FuzzCallableBody(const uint8_t* data, size_t size);
// The bytes are an ID token presented to a key ring holding one HS256 and one RS256 key.
int FuzzIdToken(const uint8_t* data, size_t size);

}  // namespace Quillmoth
