// Tiny sound files made in memory for the audio tests: a PCM WAV written by hand, and an OGG made
// by ffmpeg when it is installed.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoth::Testing {

// A mono 16-bit PCM WAV of `seconds` of a quiet 440 Hz tone at `rate` samples per second.
inline std::vector<uint8_t> MakeWav(double seconds, int rate = 8000) {
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = samples * 2;
    std::vector<uint8_t> b;
    auto put = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    put("RIFF");
    u32(36 + dataBytes);
    put("WAVE");
    put("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    put("data");
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        const auto v = static_cast<int16_t>(800.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate));
        u16(static_cast<uint16_t>(v));
    }
    return b;
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An OGG Vorbis file of `seconds` made by ffmpeg in `folder`; none when ffmpeg is not installed
// or cannot encode Vorbis.
inline std::optional<std::vector<uint8_t>> MakeOggWithFfmpeg(const std::filesystem::path& folder,
                                                             double seconds) {
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) return std::nullopt;
    const auto wav = folder / "tone.wav";
    const auto ogg = folder / "tone.ogg";
    WriteBytes(wav, MakeWav(seconds, 22050));
    const std::string cmd = "ffmpeg -loglevel error -y -i '" + wav.string() + "' -c:a libvorbis -q:a 0 '" +
                            ogg.string() + "' > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(ogg)) return std::nullopt;
    std::ifstream in(ogg, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace Quillmoth::Testing
