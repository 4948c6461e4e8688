// libFuzzer target: any bytes as a bearer ID token.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return Quillmoth::FuzzIdToken(data, size);
}
