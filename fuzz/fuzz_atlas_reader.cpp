// fuzz_atlas_reader.cpp: libFuzzer target for the sprite atlas reader.
//
// Every input is read as the atlas "Fuzz/atlas" over a 256 x 128 picture of that name (so the
// rectangle checks against a real picture run), or, when the input names another "image", over a
// picture that is missing. Every sprite the reader keeps must lie inside its picture, with a size
// and with borders that fit; anything else aborts, so the fuzzer reports it like a crash.
// Warnings are expected for most inputs and are silenced.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/texture.h"

using namespace Quillmoth;

namespace {

[[noreturn]] void Wrong(const std::string& sprite, const char* what) {
    std::fprintf(stderr, "fuzz_atlas_reader: sprite \"%s\" %s\n", sprite.c_str(), what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Resources* resources = [] {
        Log::SetMinimumLevel(LogLevel::Error);
        InstallSdlBackends();  // the pictures and glyphs of the game
        return new Resources(Resources::DefaultResourceFolder());
    }();
    static TextureCache* textures = [] {
        auto* cache = new TextureCache(*resources);
        cache->Put("Fuzz/atlas", Texture::FromPixels(256, 128, std::vector<uint8_t>(256 * 128 * 4, 255)));
        return cache;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const AtlasPtr atlas = Atlas::Parse(text, "Fuzz/atlas", *textures);
    if (!atlas) return 0;
    const TexturePtr& picture = atlas->GetTexture();
    for (const std::string& name : atlas->SpriteNames()) {
        const SpriteData* s = atlas->Find(name);
        if (!s) Wrong(name, "is listed but cannot be found");
        if (s->w <= 0 || s->h <= 0 || s->x < 0 || s->y < 0) Wrong(name, "has no size or a negative corner");
        if (picture &&
            (int64_t{s->x} + s->w > picture->Width() || int64_t{s->y} + s->h > picture->Height())) {
            Wrong(name, "lies outside its picture");
        }
        if (s->borderLeft < 0 || s->borderRight < 0 || s->borderBottom < 0 || s->borderTop < 0 ||
            int64_t{s->borderLeft} + s->borderRight > s->w ||
            int64_t{s->borderBottom} + s->borderTop > s->h) {
            Wrong(name, "has borders that do not fit it");
        }
        (void)atlas->UV(s->x, s->y, s->w, s->h);
    }
    // Pictures the input named stay cached as missing; forget them so memory stays flat.
    textures->ForgetMissing();
    return 0;
}
