// SdlPictureDecoder.h: the picture decoder of Texture::Decode on SDL2_image (PNG and JPEG, and the
// other formats SDL2_image reads), into RGBA pixels. InstallSdlBackends (SdlBackends.h) installs it.
// Thread rule: Decode on any thread; PrepareWorker on the main thread.
#pragma once

#include <mutex>
#include <vector>

#include "platform/texture.h"

struct SDL_PixelFormat;

namespace Quillmoth {

class SdlPictureDecoder final : public PictureDecoder {
public:
    SdlPictureDecoder() = default;
    ~SdlPictureDecoder() override;

    TexturePtr Decode(const ByteBuffer& bytes, std::string name, std::string* error) override;
    void PrepareWorker() override;
    void EndWorkerThread() override;

private:
    std::once_flag m_Prepared;
    std::vector<SDL_PixelFormat*> m_Formats;  // held while the decoder exists (see PrepareWorker)
};

}  // namespace Quillmoth
