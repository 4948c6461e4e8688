// fuzz_layout_reader.cpp: libFuzzer target for the screen template reader.
//
// Every input that is JSON is built as a template ("Fuzz/layout") in a headless engine over the
// built-in resources, with the toolkit's component classes, so field values of every kind, node
// references, atlases and pictures named by the input are read. The tree then lives one frame (its
// life-cycle hooks run) and is destroyed. Warnings are expected for most inputs and are silenced.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "platform/sdl/SdlBackends.h"

using namespace Quillmoth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeadlessEngine* engine = [] {
        Log::SetMinimumLevel(LogLevel::Error);
        InstallSdlBackends();  // the pictures and glyphs of the game
        return new HeadlessEngine();
    }();
    const nlohmann::json layout = nlohmann::json::parse(data, data + size, nullptr, false);
    if (layout.is_discarded()) return 0;
    if (Node* root = Layout::Instantiate(layout, "Fuzz/layout", nullptr)) {
        engine->Step();
        engine->GetScene().DestroyImmediate(root);
    }
    return 0;
}
