// libFuzzer target: any bytes as a callable-function request body (the first byte picks the content type).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return Quillmoth::FuzzCallableBody(data, size);
}
