#include "platform/sdl/SdlPictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>

namespace Quillmoth {

SdlPictureDecoder::~SdlPictureDecoder() {
    for (SDL_PixelFormat* f : m_Formats)
        SDL_FreeFormat(f);
}

void SdlPictureDecoder::PrepareWorker() {
    std::call_once(m_Prepared, [this] {
        // SDL2_image sets its decoders up on first use; doing it here keeps that off the worker.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        // SDL shares one description per pixel format among all surfaces (under its own lock) and
        // frees it with the last one; holding the formats decoded pictures use keeps them from
        // being made and freed over and over by two threads.
        for (Uint32 f : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24,
                         SDL_PIXELFORMAT_ARGB8888}) {
            if (SDL_PixelFormat* held = SDL_AllocFormat(f)) m_Formats.push_back(held);
        }
    });
}

void SdlPictureDecoder::EndWorkerThread() {
    SDL_TLSCleanup();  // SDL's error text of this thread (SDL frees it only for its own threads)
}

TexturePtr SdlPictureDecoder::Decode(const ByteBuffer& bytes, std::string name, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (bytes.empty()) return fail("picture \"" + name + "\" is empty");
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("picture \"" + name + "\" is too large");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) return fail("picture \"" + name + "\" cannot be decoded: " + IMG_GetError());
    // Pictures with alpha usually decode as RGBA bytes already; others are converted.
    SDL_Surface* rgba = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    if (!rgba) return fail("picture \"" + name + "\" cannot be converted: " + SDL_GetError());
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        pixels.insert(pixels.end(), row, row + static_cast<size_t>(rgba->w) * 4);
    }
    auto t = std::make_shared<Texture>(rgba->w, rgba->h, std::move(pixels), std::move(name));
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return t;
}

}  // namespace Quillmoth
