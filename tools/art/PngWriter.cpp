/*
 * Builds a complete PNG in memory, then writes it out in one go. WritePng picks the pixel layout,
 * filters a row five ways through FilterRow, keeps the cheapest result, deflates the collected
 * rows and wraps them with PutChunk, which writes its lengths and checksums through PutU32. Rows
 * must be handled top to bottom, because a row is predicted from the unfiltered row above it.
 * Wrong sizes and deflate errors end the call before the file is opened.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace Quillmoth::Art {

namespace {

// PNG stores integers with the most significant byte first, so the shifts fix the order on any
// host: 760 (0x2F8) becomes 00 00 02 F8.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char* kind, const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the kind and the data but not the length, so the start is taken after
    // the length is written.
    const size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

// Ties favour a, then b, an order decoders repeat, so it must stay. With a=10, b=20, c=12, p is 18
// and the distances are 8, 2 and 6, so b wins.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

// One row filtered with `type` (0..4); `bpp` bytes per pixel; `prev` is the row above (zeros for
// the first row).
void FilterRow(int type, const uint8_t* row, const uint8_t* prev, size_t n, int bpp, uint8_t* out) {
    for (size_t i = 0; i < n; ++i) {
        // The left neighbour is the same channel one pixel back, not the previous byte; the first
        // pixel has none and uses 0.
        const int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
        const int b = prev[i];
        const int c = i >= static_cast<size_t>(bpp) ? prev[i - bpp] : 0;
        int predicted = 0;
        switch (type) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = Paeth(a, b, c);
                break;
            default:
                break;
        }
        // The cast wraps modulo 256, which a decoder undoes by adding: 5 - 10 is stored as 251.
        out[i] = static_cast<uint8_t>(row[i] - predicted);
    }
}

}  // namespace

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) {
        std::fprintf(stderr, "png %s: %d by %d does not match %zu bytes\n", path.c_str(), w, h, rgba.size());
        return false;
    }
    bool opaque = true;
    for (size_t i = 3; i < rgba.size() && opaque; i += 4)
        opaque = rgba[i] == 255;
    const int bpp = opaque ? 3 : 4;
    const size_t n = static_cast<size_t>(w) * bpp;

    std::vector<uint8_t> raw;
    raw.reserve((n + 1) * h);
    std::vector<uint8_t> row(n), prev(n, 0), trial(n), best(n);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = &rgba[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < bpp; ++k)
                row[static_cast<size_t>(x) * bpp + k] = src[x * 4 + k];
        }
        // -1 means no score yet. The strict comparison below keeps the lower type on a tie, so an
        // all-zero row stays unfiltered.
        long bestScore = -1;
        int bestType = 0;
        for (int type = 0; type < 5; ++type) {
            FilterRow(type, row.data(), prev.data(), n, bpp, trial.data());
            long score = 0;
            // Residuals count as signed distances from zero: 251 scores 5.
            for (uint8_t v : trial)
                score += v < 128 ? v : 256 - v;
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestType = type;
                best.swap(trial);
            }
        }
        raw.push_back(static_cast<uint8_t>(bestType));
        raw.insert(raw.end(), best.begin(), best.end());
        // The next row needs the unfiltered pixels; the buffer swapped into `row` is fully
        // overwritten.
        prev.swap(row);
    }

    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        std::fprintf(stderr, "png %s: deflate failed\n", path.c_str());
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(w));
    PutU32(header, static_cast<uint32_t>(h));
    header.push_back(8);                     // bits per channel
    header.push_back(opaque ? 2 : 6);        // RGB or RGBA
    header.insert(header.end(), {0, 0, 0});  // deflate, adaptive filters, no interlace
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});

    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!f) {
        std::fprintf(stderr, "png %s: cannot write the file\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace Quillmoth::Art
