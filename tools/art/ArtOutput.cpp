/*
 * Writes pictures and text files below one root folder and keeps a running tally of them. A
 * successful Save or WriteText adds to the file and byte counts; any failure clears a flag that
 * nothing here sets again, so one error marks the whole run. SaveAtlas places the sprites, draws
 * them onto one sheet, then hands the sheet to Save and the JSON map to WriteText. The sheet goes
 * first, so no map is written when the sheet fails.
 */
#include "ArtOutput.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "PngWriter.h"

namespace Quillmoth::Art {

namespace fs = std::filesystem;

bool Output::Save(const std::string& path, const Image& image) {
    const fs::path file = fs::path(m_Root) / (path + ".png");
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!WritePng(file.string(), image.W(), image.H(), image.ToRGBA8())) {
        m_Ok = false;
        return false;
    }
    ++m_Files;
    m_Bytes += fs::file_size(file, ec);
    std::printf("  %-48s %4d x %-4d %7.1f KB\n", path.c_str(), image.W(), image.H(),
                static_cast<double>(fs::file_size(file, ec)) / 1024.0);
    return true;
}

bool Output::WriteText(const std::string& path, const std::string& text) {
    const fs::path file = fs::path(m_Root) / path;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Binary mode keeps each line end a single byte on Windows too, so the file is the same on
    // every platform.
    std::ofstream f(file, std::ios::binary);
    f << text;
    // A stream that failed to open also fails the insertion, so this one test covers both,
    // including a folder that could not be made.
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        m_Ok = false;
        return false;
    }
    // Closing flushes the buffer; the size read below would otherwise miss text still held in
    // memory.
    f.close();
    ++m_Files;
    m_Bytes += fs::file_size(file, ec);
    return true;
}

bool Output::SaveAtlas(const std::string& name, std::vector<AtlasSprite> sprites, int width) {
    constexpr int kPad = 2;
    struct Place {
        size_t index;
        int x, y;
    };
    std::vector<size_t> order(sprites.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Equal heights fall back to the name, so the layout does not depend on the order in which
    // sprites with distinct names arrive.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sprites[a].image.H() != sprites[b].image.H()) return sprites[a].image.H() > sprites[b].image.H();
        return sprites[a].name < sprites[b].name;
    });
    // Indexed by sprite, not by packing order, so the map can look places up after sorting by
    // name.
    std::vector<Place> places(sprites.size());
    int x = kPad, y = kPad, shelf = 0;
    for (size_t i : order) {
        const Image& img = sprites[i].image;
        if (x + img.W() + kPad > width) {
            y += shelf + kPad;
            x = kPad;
            shelf = 0;
        }
        // Tested at the start of a fresh shelf or where the sprite already fits, and before
        // anything is written.
        if (img.W() + 2 * kPad > width) {
            std::fprintf(stderr, "atlas %s: sprite %s is wider than the atlas\n", name.c_str(),
                         sprites[i].name.c_str());
            m_Ok = false;
            return false;
        }
        places[i] = {i, x, y};
        x += img.W() + kPad;
        shelf = std::max(shelf, img.H());
    }
    // Rounds up to a multiple of 8: y = 2 with a shelf of 50 needs 54 rows and gives 56.
    const int height = (y + shelf + kPad + 7) / 8 * 8;
    Image sheet(width, height);
    for (const Place& p : places)
        sheet.Draw(sprites[p.index].image, p.x, p.y);
    if (!Save("Atlas/" + name, sheet)) return false;

    std::vector<size_t> byName(order);
    std::sort(byName.begin(), byName.end(),
              [&](size_t a, size_t b) { return sprites[a].name < sprites[b].name; });
    std::string json = "{\n  \"image\": \"" + name + ".png\",\n  \"sprites\": {\n";
    for (size_t k = 0; k < byName.size(); ++k) {
        const AtlasSprite& s = sprites[byName[k]];
        const Place& p = places[byName[k]];
        char line[256];
        std::snprintf(line, sizeof line, "    \"%s\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d",
                      s.name.c_str(), p.x, p.y, s.image.W(), s.image.H());
        json += line;
        if (s.border[0] || s.border[1] || s.border[2] || s.border[3]) {
            std::snprintf(line, sizeof line, ", \"border\": [%d, %d, %d, %d]", s.border[0], s.border[1],
                          s.border[2], s.border[3]);
            json += line;
        }
        // JSON allows no comma after the last entry.
        json += k + 1 < byName.size() ? "},\n" : "}\n";
    }
    json += "  }\n}\n";
    return WriteText("Atlas/" + name + ".json", json);
}

}  // namespace Quillmoth::Art
