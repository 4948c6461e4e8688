/*
 * Turns code points into 8-bit coverage bitmaps with SDL2_ttf, trying up to three font files per
 * face. OpenFace resolves a name and weight to indices into a table of font files; a file is
 * opened only when metrics or a glyph first need it. An open font holds one size at a time, so
 * callers fetch it through FontAt, which sets the size. Rasterize renders the glyph in white and
 * Trim keeps the alpha of its inked box. Neither table shrinks, so face ids and file indices stay
 * valid for the rasterizer's life.
 */
#include "platform/sdl/SdlFontRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/log.h"

namespace Quillmoth {

namespace {

constexpr const char* kNotoRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kNotoBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr long kNotoKoreanFace = 1;  // face order in the collection: JP, KR, SC, TC, HK
constexpr const char* kDejaVuRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The error_code overload makes a failed lookup return false instead of throwing; a directory does
// not count as a file.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Decides whether a font name is treated as a path. Only the text after the last dot counts, in
// any case: "a.b.TTF" gives "ttf" and passes.
bool HasFontExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    // The unsigned char cast matters for non-ASCII bytes, since std::tolower is undefined for
    // negative values other than EOF.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "ttf" || ext == "otf" || ext == "ttc";
}

bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

class TtfRasterizer final : public GlyphRasterizer {
public:
    TtfRasterizer() {
        m_Initialised = TTF_Init() == 0;
        if (!m_Initialised) Log::Warning(std::string("SDL2_ttf cannot start: ") + TTF_GetError());
    }
    ~TtfRasterizer() override {
        // Fonts must be closed before TTF_Quit, which shuts down the FreeType library they depend
        // on.
        for (FontFile& f : m_Files) {
            if (f.font) TTF_CloseFont(f.font);
        }
        if (m_Initialised) TTF_Quit();
    }

    // Each successful call adds a new face id, even for a repeated name, but the font files behind
    // the faces are shared. Returns -1 when SDL2_ttf did not start or no usable file is found.
    int OpenFace(const std::string& name, bool bold) override {
        if (!m_Initialised) return -1;
        Face face;
        if (HasFontExtension(name)) {
            if (FileExists(name)) {
                face.primary = FileFor(name, 0, bold);
            } else {
                WarnOnce("font file \"" + name + "\" does not exist; using Default");
            }
        } else if (name != "Default" && !name.empty()) {
            WarnOnce("font \"" + name + "\" is not known; using Default");
        }
        const bool noto = FileExists(kNotoRegular);
        const bool dejavu = FileExists(kDejaVuRegular);
        // A real bold file is requested with syntheticBold false so that it is not emboldened a
        // second time; the regular file takes the flag only when bold is wanted and no bold file
        // exists.
        const int dejavuFile = !dejavu                             ? -1
                               : (bold && FileExists(kDejaVuBold)) ? FileFor(kDejaVuBold, 0, false)
                                                                   : FileFor(kDejaVuRegular, 0, bold);
        const int defaultFile = !noto ? dejavuFile
                                : (bold && FileExists(kNotoBold))
                                    ? FileFor(kNotoBold, kNotoKoreanFace, false)
                                    : FileFor(kNotoRegular, kNotoKoreanFace, bold);
        // With both families installed, "Default" becomes Noto, DejaVu, -1, and an existing named
        // file becomes that file, Noto, DejaVu. Without Noto, defaultFile equals dejavuFile, and
        // the comparison keeps the same file from being listed twice.
        if (face.primary < 0) {
            face.primary = defaultFile;
            face.fallback = defaultFile == dejavuFile ? -1 : dejavuFile;
        } else {
            face.fallback = defaultFile;
            face.lastResort = defaultFile == dejavuFile ? -1 : dejavuFile;
        }
        if (face.primary < 0) {
            WarnOnce("no font is installed (neither Noto Sans CJK nor DejaVu Sans); text is drawn empty");
            return -1;
        }
        m_Faces.push_back(face);
        return static_cast<int>(m_Faces.size() - 1);
    }

    // The metrics come from the primary file alone, even though single glyphs may be drawn from a
    // fallback.
    bool GetMetrics(int face, int pixelSize, FontMetrics& out) override {
        TTF_Font* f = FontAt(PrimaryOf(face), pixelSize);
        if (!f) return false;
        out.ascent = static_cast<float>(TTF_FontAscent(f));
        // SDL2_ttf reports descent as a negative offset from the baseline; negating it gives a
        // distance, so -5 becomes 5.
        out.descent = static_cast<float>(-TTF_FontDescent(f));
        out.lineSkip = static_cast<float>(TTF_FontLineSkip(f));
        return true;
    }

    bool Rasterize(int face, int pixelSize, char32_t cp, GlyphBitmap& out) override {
        // The output is reset first, so no early return leaves data from a previous glyph. True
        // with empty coverage is a valid result: the caller still has an advance to use.
        out.width = out.height = out.left = out.top = 0;
        out.advance = 0.0f;
        out.coverage.clear();
        if (face < 0 || static_cast<size_t>(face) >= m_Faces.size()) return false;
        if (IsControl(cp)) return true;  // nothing to draw, no width
        if (cp == '\t') cp = ' ';
        const Face& fc = m_Faces[static_cast<size_t>(face)];
        // The first face that has the code point; the primary face's missing-glyph box otherwise.
        TTF_Font* font = nullptr;
        // A file that cannot be opened or sized yields null here and is passed over, so a later
        // file can still supply the glyph.
        for (int file : {fc.primary, fc.fallback, fc.lastResort}) {
            TTF_Font* f = file >= 0 ? FontAt(file, pixelSize) : nullptr;
            if (f && TTF_GlyphIsProvided32(f, cp)) {
                font = f;
                break;
            }
        }
        if (!font) font = FontAt(fc.primary, pixelSize);
        if (!font) return false;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
        out.advance = static_cast<float>(advance);
        SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
        if (!s) return true;  // a glyph with no width (SDL2_ttf refuses to render it): advance only
        // A negative minx means ink left of the pen, which puts the pen -minx pixels into the
        // surface. With minx -2 the origin is 2, and ink in column 0 gets left = -2; with minx 3
        // the origin is 0.
        Trim(s, -std::min(0, minx), TTF_FontAscent(font), out);
        SDL_FreeSurface(s);
        return true;
    }

private:
    struct FontFile {
        std::string path;            // the font file
        long index = 0;              // face in a collection
        bool syntheticBold = false;  // SDL2_ttf emboldens the regular outlines
        TTF_Font* font = nullptr;    // opened on first use
        int size = 0;                // the size the font is set to, pixels per em
        bool failed = false;         // opening failed (reported once)
    };
    struct Face {
        int primary = -1;     // file of the face asked for
        int fallback = -1;    // file for code points the primary lacks
        int lastResort = -1;  // file for code points both lack
    };

    // The bold flag is part of the key because the style is set on the open font itself, so plain
    // and emboldened text need separate entries. Callers keep the index, as push_back may move the
    // entries.
    int FileFor(const std::string& path, long index, bool syntheticBold) {
        for (size_t i = 0; i < m_Files.size(); ++i) {
            const FontFile& f = m_Files[i];
            if (f.path == path && f.index == index && f.syntheticBold == syntheticBold)
                return static_cast<int>(i);
        }
        m_Files.push_back({path, index, syntheticBold});
        return static_cast<int>(m_Files.size() - 1);
    }

    int PrimaryOf(int face) const {
        return face >= 0 && static_cast<size_t>(face) < m_Faces.size()
                   ? m_Faces[static_cast<size_t>(face)].primary
                   : -1;
    }

    // The file's font set to a size, opened on first use.
    TTF_Font* FontAt(int file, int pixelSize) {
        // The returned font is owned by m_Files and shared: a later call for the same file with
        // another size changes it, so use it before asking again.
        if (file < 0 || static_cast<size_t>(file) >= m_Files.size()) return nullptr;
        FontFile& f = m_Files[static_cast<size_t>(file)];
        // A failed open is never retried, which keeps the warning below to one per entry.
        if (f.failed) return nullptr;
        if (!f.font) {
            f.font = TTF_OpenFontIndex(f.path.c_str(), pixelSize, f.index);
            if (!f.font) {
                f.failed = true;
                Log::Warning("font file \"" + f.path + "\" cannot be opened: " + TTF_GetError());
                return nullptr;
            }
            f.size = pixelSize;
            TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
            if (f.syntheticBold) TTF_SetFontStyle(f.font, TTF_STYLE_BOLD);
        } else if (f.size != pixelSize) {
            // On failure f.size keeps its old value, so the next request for this size tries
            // again.
            if (TTF_SetFontSize(f.font, pixelSize) != 0) return nullptr;
            f.size = pixelSize;
        }
        return f.font;
    }

    // Copies the inked part of a rendered glyph's alpha into `out`. The pen starts `originX` pixels
    // from the surface's left edge; the baseline is `ascent` rows below its top.
    static void Trim(SDL_Surface* s, int originX, int ascent, GlyphBitmap& out) {
        SDL_Surface* argb = s;
        // The alpha lookup below reads the top byte of 32-bit words, so other formats are
        // converted first. If that fails, the glyph keeps its advance but has no bitmap.
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            if (!argb) return;
        }
        const bool locked = SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) == 0;
        const auto alpha = [&](int x, int y) {
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
            return static_cast<uint8_t>(row[x] >> 24);
        };
        // The box starts inverted, so a surface without ink, such as a space, fails the test after
        // the loops and leaves the size at zero.
        int x0 = argb->w, x1 = -1, y0 = argb->h, y1 = -1;
        for (int y = 0; y < argb->h; ++y) {
            for (int x = 0; x < argb->w; ++x) {
                if (alpha(x, y) == 0) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
        if (x1 >= x0 && y1 >= y0) {
            // Both box edges are inclusive: ink in columns 3 to 7 is 5 wide. With ascent 20 and
            // first inked row 6, top is 14 rows above the baseline.
            out.width = x1 - x0 + 1;
            out.height = y1 - y0 + 1;
            out.left = x0 - originX;
            out.top = ascent - y0;
            out.coverage.resize(static_cast<size_t>(out.width) * out.height);
            for (int y = 0; y < out.height; ++y) {
                for (int x = 0; x < out.width; ++x)
                    out.coverage[static_cast<size_t>(y) * out.width + x] = alpha(x0 + x, y0 + y);
            }
        }
        if (locked) SDL_UnlockSurface(argb);
        // Only a converted copy is freed here; the caller frees the surface it passed in.
        if (argb != s) SDL_FreeSurface(argb);
    }

    void WarnOnce(const std::string& text) {
        // The whole text is the key, so each missing font name is reported once however often it
        // is requested.
        if (m_Warned.insert(text).second) Log::Warning("SdlFontRasterizer: " + text);
    }

    bool m_Initialised = false;      // TTF_Init succeeded (balanced by TTF_Quit)
    std::vector<FontFile> m_Files;   // opened font files, by index
    std::vector<Face> m_Faces;       // by face id
    std::set<std::string> m_Warned;  // warnings already given
};

}  // namespace

// The result is non-null even when SDL2_ttf cannot start; that shows up as -1 from OpenFace.
std::unique_ptr<GlyphRasterizer> CreateTtfRasterizer() {
    return std::make_unique<TtfRasterizer>();
}

}  // namespace Quillmoth
