#include "bitmap/text_rasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "bitmap/bitmap_math.h"

// [SECTION] code page
// [SECTION] font library: fontconfig look-ups and FreeType faces, cached for the process
// [SECTION] drawing

namespace qf::bitmap {

// [SECTION] code page

std::u32string decodeWindows1252(std::string_view bytes) {
    // 0x80..0x9F; the five unassigned bytes map to the control code of the same value.
    static constexpr char32_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u32string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Where char is signed, bytes from 0x80 up are negative; the cast comes first so that the
        // range test and the table index work. 0x80 becomes entry 0, U+20AC, and bytes outside the
        // table's range keep their value.
        const auto b = static_cast<uint8_t>(ch);
        out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b));
    }
    return out;
}

// [SECTION] font library

namespace {

// One font look-up's answer. An empty path means that no file was obtained, and face() then
// returns null.
struct FontFile {
    std::string path;
    int index = 0;
    std::string family;
    bool found = false;
};

// Compares without regard to case. The casts matter because tolower() is undefined for negative
// values other than EOF.
bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

class FontLibrary {
public:
    static FontLibrary& instance() {
        static FontLibrary library;
        return library;
    }

    std::mutex& mutex() { return mutex_; }

    // The font for a family and style, resolved once per process. Call with the mutex held.
    const FontFile& resolve(std::string_view family, int32_t style) {
        const auto key =
            std::make_pair(std::string(family), style & (TextStyle::kBold | TextStyle::kItalic));
        auto it = resolved_.find(key);
        if (it != resolved_.end()) return it->second;
        FontFile file = match(key.first, style);
        if (!file.found) {
            const FontFile fallback = match("sans-serif", style);
            // A family fontconfig does not know lands on the default sans; so does a request
            // for the default's own family, which is found, and one for no family (a field
            // left out), which asks for the default.
            file.found = !fallback.path.empty() &&
                         (family.empty() || file.path != fallback.path ||
                          file.index != fallback.index || sameName(file.family, family));
            if (!file.found && warned_.insert(key.first).second) {
                std::fprintf(stderr,
                             "warning: font family \"%s\" not found; drawing with %s instead\n",
                             key.first.c_str(), fallback.family.c_str());
            }
        }
        return resolved_.emplace(key, std::move(file)).first->second;
    }

    // The FreeType face of a font file, opened once. Null when it cannot be opened.
    FT_Face face(const FontFile& file) {
        if (!freetype_ || file.path.empty()) return nullptr;
        const auto key = std::make_pair(file.path, file.index);
        auto it = faces_.find(key);
        if (it != faces_.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(freetype_, file.path.c_str(), file.index, &face) != 0) face = nullptr;
        // A failed open is stored as null too, so the file is not tried again for later texts.
        faces_.emplace(key, face);
        return face;
    }

private:
    FontLibrary() {
        if (FT_Init_FreeType(&freetype_) != 0) freetype_ = nullptr;
    }
    ~FontLibrary() {
        // Faces belong to the FreeType library and must be closed before it.
        for (auto& entry : faces_) {
            if (entry.second) FT_Done_Face(entry.second);
        }
        if (freetype_) FT_Done_FreeType(freetype_);
        // Releases fontconfig's caches, so leak checkers see a clean exit.
        FcFini();
    }

    static FontFile match(const std::string& family, int32_t style) {
        FontFile file;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return file;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT,
                            (style & TextStyle::kBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT,
                            (style & TextStyle::kItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Both substitutions must run before the match: the first applies the configured aliases,
        // the second fills in properties the pattern leaves unset.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The match is the nearest font, not necessarily the requested family, which is why the
        // names are compared below.
        FcPattern* matched = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!matched) return file;
        FcChar8* path = nullptr;
        FcChar8* name = nullptr;
        int index = 0;
        if (FcPatternGetString(matched, FC_FILE, 0, &path) == FcResultMatch) {
            // The strings belong to the matched pattern, so they are copied before it is
            // destroyed.
            file.path = reinterpret_cast<const char*>(path);
        }
        if (FcPatternGetInteger(matched, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
        if (FcPatternGetString(matched, FC_FAMILY, 0, &name) == FcResultMatch) {
            file.family = reinterpret_cast<const char*>(name);
        }
        // The family itself, under any of the names the font lists.
        for (int i = 0; FcPatternGetString(matched, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (sameName(reinterpret_cast<const char*>(name), family)) file.found = true;
        }
        FcPatternDestroy(matched);
        return file;
    }

    std::mutex mutex_;
    FT_Library freetype_ = nullptr;
    // Keyed by the requested family and its bold and italic bits.
    std::map<std::pair<std::string, int32_t>, FontFile> resolved_;
    // Keyed by path and face index, since one file can hold several faces; different families that
    // resolve to the same file share a face.
    std::map<std::pair<std::string, int>, FT_Face> faces_;
    std::set<std::string> warned_;
};

// [SECTION] drawing

// Lays colour over one pixel with coverage 0..255; uncovered pixels stay untouched.
void cover(PixelBuffer& target, int32_t x, int32_t y, uint32_t coverage, Color color) {
    // Callers pass glyph pixels unclipped, so this test is what keeps writes inside the image.
    if (coverage == 0 || x < 0 || y < 0 || x >= target.width() || y >= target.height()) return;
    // Adding 127 rounds to nearest: alpha 128 with coverage 3 gives 511 / 255 = 2, where plain
    // division would give 1.
    const uint32_t alpha = (color.a * coverage + 127u) / 255u;
    Color& d = target.at(x, y);
    d = compositeOver(color, alpha, d);
}

// Fills whole pixels without anti-aliasing; the right edge is exclusive, so 1.4 to 5.6 covers
// columns 1 to 5. Thin bands still get one row. Columns are clipped here, rows in cover().
void fillBand(PixelBuffer& target, double x0, double x1, double top, double thickness,
              Color color) {
    const auto ix0 = static_cast<int32_t>(std::lround(x0)),
               ix1 = static_cast<int32_t>(std::lround(x1));
    const auto iy0 = static_cast<int32_t>(std::lround(top));
    const int32_t rows = std::max(1, static_cast<int32_t>(std::lround(thickness)));
    for (int32_t y = iy0; y < iy0 + rows; ++y) {
        for (int32_t x = std::max(ix0, 0); x < std::min(ix1, target.width()); ++x) {
            cover(target, x, y, 255, color);
        }
    }
}

// Largest em the rasteriser is asked for, in pixels: larger glyphs would only cover the
// whole image many times over.
constexpr double kMaxEmPixels = 4.0 * kMaxBitmapSide;

// How a request's glyphs are loaded and placed, for the face at the request's size.
struct GlyphStyle {
    bool mono, hinted, synthBold, synthItalic;
    FT_Int32 loadFlags;
    FT_Pos boldStrength;
};

GlyphStyle glyphStyle(FT_Face face, const TextRequest& request, double emPixels) {
    GlyphStyle g{};
    g.mono = request.hint == 0 || request.hint == 1;
    g.hinted = !(request.hint == 1 || request.hint == 3);
    g.loadFlags = FT_LOAD_NO_BITMAP;
    if (!g.hinted) g.loadFlags |= FT_LOAD_NO_HINTING;
    if (g.mono) g.loadFlags |= FT_LOAD_TARGET_MONO;
    const bool wantBold = request.style & TextStyle::kBold;
    const bool wantItalic = request.style & TextStyle::kItalic;
    g.synthBold = wantBold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    g.synthItalic = wantItalic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    g.boldStrength = static_cast<FT_Pos>(emPixels * 64.0 / 24.0);
    return g;
}

// Vertical metrics in pixels, from the face's OS/2 table where it has one.
struct LineMetrics {
    double emPixels, unitsToPixels, ascent, lineHeight;
    const TT_OS2* os2;  // null when the face has none
};

LineMetrics lineMetrics(FT_Face face, double emPixels) {
    LineMetrics m{emPixels, emPixels / face->units_per_EM, 0, 0, nullptr};
    m.ascent = face->ascender * m.unitsToPixels;
    m.lineHeight = face->height * m.unitsToPixels;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
        m.os2 = os2;
        m.ascent = os2->usWinAscent * m.unitsToPixels;
        m.lineHeight = (os2->usWinAscent + os2->usWinDescent) * m.unitsToPixels;
    }
    return m;
}

// The underline and strike-out of one line of text, from x = from to x = to.
void decorateLine(PixelBuffer& target, const TextRequest& request, FT_Face face,
                  const LineMetrics& m, double baseline, double from, double to) {
    if (to <= from) return;
    if (request.style & TextStyle::kUnderline) {
        const double thickness = std::max(1.0, face->underline_thickness * m.unitsToPixels);
        fillBand(target, from, to,
                 baseline - face->underline_position * m.unitsToPixels - thickness / 2.0, thickness,
                 request.color);
    }
    if (request.style & TextStyle::kStrikeout) {
        double position = m.ascent * 0.3, thickness = std::max(1.0, m.emPixels / 14.0);
        if (m.os2) {
            position = m.os2->yStrikeoutPosition * m.unitsToPixels;
            thickness = std::max(1.0, m.os2->yStrikeoutSize * m.unitsToPixels);
        }
        fillBand(target, from, to, baseline - position - thickness / 2.0, thickness, request.color);
    }
}

// Lays a rendered glyph's coverage over the image, its top-left pixel at (x0, y0).
void blitGlyph(PixelBuffer& target, const FT_Bitmap& bitmap, int32_t x0, int32_t y0, Color color) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            uint32_t coverage;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                coverage = (line[col >> 3] & (0x80 >> (col & 7))) ? 255u : 0u;
            } else {
                coverage = line[col];
            }
            cover(target, x0 + static_cast<int32_t>(col), y0 + static_cast<int32_t>(row), coverage,
                  color);
        }
    }
}

// Draws one character with its origin at the pen and the baseline; returns its advance.
double drawGlyph(PixelBuffer& target, FT_Face face, const GlyphStyle& g, char32_t ch, double pen,
                 double baseline, Color color) {
    // Unhinted text sits at fractional positions; hinted text on whole pixels.
    const double originX = g.hinted ? std::round(pen) : pen;
    const double originY = std::round(baseline);
    const double whole = std::floor(originX);
    FT_Vector delta{static_cast<FT_Pos>(std::lround((originX - whole) * 64.0)), 0};
    FT_Matrix shear{0x10000, g.synthItalic ? 0x3800 : 0, 0, 0x10000};
    FT_Set_Transform(face, &shear, &delta);
    if (FT_Load_Char(face, ch, g.loadFlags) != 0) return 0.0;
    FT_GlyphSlot glyph = face->glyph;
    if (g.synthBold && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Embolden(&glyph->outline, g.boldStrength);
    }
    if (FT_Render_Glyph(glyph, g.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
        blitGlyph(target, glyph->bitmap, static_cast<int32_t>(whole) + glyph->bitmap_left,
                  static_cast<int32_t>(originY) - glyph->bitmap_top, color);
    }
    double advance = g.hinted ? glyph->advance.x / 64.0 : glyph->linearHoriAdvance / 65536.0;
    if (g.synthBold) advance += g.boldStrength / 64.0;
    return advance;
}

}  // namespace

ResolvedFont resolveFont(std::string_view family, int32_t style) {
    FontLibrary& library = FontLibrary::instance();
    std::lock_guard lock(library.mutex());
    const FontFile& file = library.resolve(family, style);
    // The name is copied into the result while the lock is still held.
    return {file.family, file.found};
}

void drawText(PixelBuffer& target, const TextRequest& request) {
    const double emPixels = double(request.emPoints) * 96.0 / 72.0;
    if (!(emPixels > 0.0 && emPixels <= kMaxEmPixels) || request.text.empty()) return;
    if (!std::isfinite(request.x) || !std::isfinite(request.y)) return;

    FontLibrary& library = FontLibrary::instance();
    std::lock_guard lock(library.mutex());
    const FontFile& file = library.resolve(request.family, request.style);
    FT_Face face = library.face(file);
    if (!face) return;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0)), 72, 72) !=
        0) {
        return;
    }
    const GlyphStyle style = glyphStyle(face, request, emPixels);
    const LineMetrics metrics = lineMetrics(face, emPixels);

    // The box's top is at y, the first baseline one ascent below. Text boxes keep a sixth of an
    // em free on the left, as authored layouts expect.
    const double left = double(request.x) + emPixels / 6.0;
    double baseline = double(request.y) + metrics.ascent;
    double pen = left;
    for (const char32_t ch : request.text) {
        if (ch == U'\r') continue;
        if (ch == U'\n') {
            decorateLine(target, request, face, metrics, baseline, left, pen);
            pen = left;
            baseline += metrics.lineHeight;
            continue;
        }
        pen += drawGlyph(target, face, style, ch, pen, baseline, request.color);
    }
    decorateLine(target, request, face, metrics, baseline, left, pen);
    FT_Set_Transform(face, nullptr, nullptr);
}

}  // namespace qf::bitmap
