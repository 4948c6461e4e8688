// PngWriter.h: writes 8-bit PNG files for the sample-art generator.
//
// A picture whose every pixel is opaque is written as RGB, any other as RGBA. Each row gets the
// filter (none, sub, up, average, Paeth) whose output has the smallest sum of absolute values, the
// usual rule that lets smooth gradients and flat shapes compress well; the data is deflated at the
// highest level. The output depends only on the pixels and the zlib version.
// Thread rule: single-threaded tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quillmoth::Art {

// Writes `rgba` (w * h * 4 bytes, rows top first, straight alpha) to `path`; false when the file
// cannot be written (the reason is printed to stderr).
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

}  // namespace Quillmoth::Art
