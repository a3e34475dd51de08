#include "host/FontFace.h"

#include "host/BlockingCheck.h"
#include "host/CoverageCanvas.h"
#include "host/Windows1252.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace host {

struct FontFace::Cairo {
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* font = nullptr;

    ~Cairo() {
        if (font)
            cairo_scaled_font_destroy(font);
        if (face)
            cairo_font_face_destroy(face);
    }
};

namespace {

// Whole pixels from Cairo's doubles; the small allowance keeps 11.0000001 at 11.
int ceilPixels(double v) {
    return int(std::ceil(v - 1e-6));
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct GlyphRun {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;

    GlyphRun() = default;
    GlyphRun(GlyphRun const&) = delete;
    GlyphRun& operator=(GlyphRun const&) = delete;
    ~GlyphRun() { cairo_glyph_free(glyphs); }
};

// The text as lines of UTF-8. Control characters have no glyph worth drawing: a tab counts as a
// space and the others are left out. With trimBlanks the spaces that end a line go too.
std::vector<std::string> splitLines(char const* bytes, size_t length, bool trimBlanks) {
    std::vector<std::string> lines(1);
    std::string pending; // Windows-1252 bytes of the current line
    auto endLine = [&] {
        if (trimBlanks)
            while (!pending.empty() && pending.back() == ' ')
                pending.pop_back();
        lines.back() = Windows1252::toUtf8(pending.data(), pending.size());
        pending.clear();
    };
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < length && bytes[i + 1] == '\n')
                ++i;
            endLine();
            lines.emplace_back();
        } else if (c == '\t') {
            pending += ' ';
        } else if (c >= 32 && c != 127) {
            pending += char(c);
        }
    }
    endLine();
    return lines;
}

bool layOut(cairo_scaled_font_t* font, std::string const& utf8, double y, GlyphRun& run) {
    if (utf8.empty())
        return true;
    return cairo_scaled_font_text_to_glyphs(font, 0, y, utf8.data(), int(utf8.size()), &run.glyphs,
                                            &run.count, nullptr, nullptr,
                                            nullptr) == CAIRO_STATUS_SUCCESS;
}

double advanceOf(cairo_scaled_font_t* font, GlyphRun const& run) {
    if (run.count == 0)
        return 0;
    cairo_text_extents_t e;
    cairo_scaled_font_glyph_extents(font, run.glyphs, run.count, &e);
    return e.x_advance;
}

// Grows `box` (left, top, right, bottom) to hold the other one.
void unite(int box[4], int left, int top, int right, int bottom) {
    if (box[0] >= box[2] || box[1] >= box[3]) {
        box[0] = left, box[1] = top, box[2] = right, box[3] = bottom;
        return;
    }
    box[0] = std::min(box[0], left);
    box[1] = std::min(box[1], top);
    box[2] = std::max(box[2], right);
    box[3] = std::max(box[3], bottom);
}

// The font files that the game's text is set in, from the Debian packages it depends on
// (fonts-liberation2, fonts-dejavu-core). Faces are matched among these files only, so that
// text looks and measures the same whatever other fonts a machine has.
constexpr char const* kPackagedFiles[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-BoldItalic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};

// Names of other systems' families and the packaged family that stands in for each (the
// Liberation families are metric-compatible with the first ones); any other name that is not
// a packaged family gets kFallbackFamily.
struct FamilyAlias {
    char const* name;
    char const* family;
};
constexpr FamilyAlias kAliases[] = {
    {"Helvetica", "Liberation Sans"}, {"Arial", "Liberation Sans"},
    {"Times", "Liberation Serif"},    {"Times New Roman", "Liberation Serif"},
    {"Courier", "Liberation Mono"},   {"Courier New", "Liberation Mono"},
    {"Verdana", "DejaVu Sans"},       {"sans-serif", "DejaVu Sans"},
    {"serif", "DejaVu Serif"},        {"monospace", "DejaVu Sans Mono"},
};
constexpr char kFallbackFamily[] = "DejaVu Sans";

// A fontconfig configuration whose only fonts are the packaged files and which has no rules;
// made on first use and kept until exit. Null when none of the files is there (not a Debian
// system), after saying so once: faces then come from the system's configuration.
FcConfig* packagedFonts() {
    static FcConfig* config = [] {
        FcConfig* made = FcConfigCreate();
        int added = 0;
        for (char const* file : kPackagedFiles)
            if (made && FcConfigAppFontAddFile(made, (FcChar8 const*)file))
                ++added;
        if (added > 0)
            return made;
        if (made)
            FcConfigDestroy(made);
        std::fprintf(stderr, "Tessaloon: the packaged fonts (fonts-liberation2, fonts-dejavu-core) "
                             "are missing; text uses the system's fonts\n");
        return static_cast<FcConfig*>(nullptr);
    }();
    return config;
}

// Family names compare as fontconfig compares them: blanks and the case of ASCII letters aside.
bool sameFamily(char const* a, char const* b) {
    auto fold = [](char const* s) {
        std::string folded;
        for (; *s; ++s)
            if (*s != ' ')
                folded += (*s >= 'A' && *s <= 'Z') ? char(*s - 'A' + 'a') : *s;
        return folded;
    };
    return fold(a) == fold(b);
}

// The packaged family that text asked for in `family` is set in: a packaged family by its own
// name, else the stand-in for the name, else the fallback.
std::string packagedFamily(FcConfig* config, std::string const& family) {
    if (FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication))
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            for (int n = 0;
                 FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
                if (sameFamily((char const*)name, family.c_str()))
                    return (char const*)name;
        }
    for (FamilyAlias const& alias : kAliases)
        if (sameFamily(alias.name, family.c_str()))
            return alias.family;
    return kFallbackFamily;
}

// The match for the family, bold and italic, at `size` pixels, among the packaged files (or
// the system's fonts without them); null without one.
Pattern matchFont(std::string const& familyUtf8, int style, int size) {
    FcConfig* packaged = packagedFonts();
    std::string family = packaged ? packagedFamily(packaged, familyUtf8) : familyUtf8;
    Pattern want(FcPatternCreate());
    if (!want)
        return nullptr;
    FcPatternAddString(want.get(), FC_FAMILY, (FcChar8 const*)family.c_str());
    FcPatternAddInteger(want.get(), FC_WEIGHT,
                        (style & FontFace::kBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want.get(), FC_SLANT,
                        (style & FontFace::kItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(want.get(), FC_PIXEL_SIZE, size);
    if (!packaged && !FcConfigSubstitute(nullptr, want.get(), FcMatchPattern))
        return nullptr;
    FcDefaultSubstitute(want.get());
    FcResult result = FcResultNoMatch;
    Pattern found(FcFontMatch(packaged, want.get(), &result));
    FcChar8* file = nullptr;
    if (!found || FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch)
        return nullptr;
    return found;
}

// FreeType's library, for opening faces; made on first use and kept until exit. Faces are
// opened and closed under its lock, as FreeType asks; Cairo serialises the use of each face.
struct FreeType {
    std::mutex lock;
    FT_Library library = nullptr;
};

FreeType& freeType() {
    static FreeType* ft = new FreeType; // lives until exit
    return *ft;
}

void closeFace(void* face) {
    std::lock_guard guard(freeType().lock);
    FT_Done_Face(static_cast<FT_Face>(face));
}

// Opens the matched file ourselves rather than handing Cairo the pattern, so that the
// rendering options are ours and not whatever the desktop's fontconfig settings say.
cairo_font_face_t* openFace(FcPattern* found) {
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetString(found, FC_FILE, 0, &file);
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FT_Face face = nullptr;
    {
        FreeType& ft = freeType();
        std::lock_guard guard(ft.lock);
        if (ft.library == nullptr && FT_Init_FreeType(&ft.library) != 0)
            ft.library = nullptr;
        if (ft.library == nullptr || FT_New_Face(ft.library, (char const*)file, index, &face) != 0)
            return nullptr;
    }
    static cairo_user_data_key_t faceKey;
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_set_user_data(cairoFace, &faceKey, face, closeFace) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        closeFace(face);
        return nullptr;
    }
    return cairoFace;
}

// Bold or slant that the style asks for and the matched file lacks, made by Cairo; or that
// the system's configuration asked to fake.
unsigned synthesis(FcPattern* found, int style) {
    unsigned flags = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    if ((style & FontFace::kBold) && weight < FC_WEIGHT_DEMIBOLD)
        flags |= CAIRO_FT_SYNTHESIZE_BOLD;
    if ((style & FontFace::kItalic) && slant == FC_SLANT_ROMAN)
        flags |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden)
        flags |= CAIRO_FT_SYNTHESIZE_BOLD;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->xy != 0)
        flags |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    return flags;
}

cairo_scaled_font_t* scaledFont(cairo_font_face_t* face, int size) {
    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Whole-pixel advances, as the old host measured text.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    return font;
}

} // namespace

FontFace const& FontFace::find(std::string const& family, int style, int size) {
    using Key = std::tuple<std::string, int, int>;
    static std::mutex* lock = new std::mutex;                            // lives until exit
    static auto* cache = new std::map<Key, std::unique_ptr<FontFace>>(); // faces never go away
    style &= kBold | kItalic | kUnderline;
    size = size < 1 ? kDefaultSize : std::min(size, kMaxSize);
    std::lock_guard guard(*lock);
    std::unique_ptr<FontFace>& slot = (*cache)[Key(family, style, size)];
    if (!slot) {
        // Opening a face reads its file.
        TESS_ASSERT_BLOCKING_ALLOWED();
        slot.reset(new FontFace(family, style, size));
    }
    return *slot;
}

FontFace::FontFace(std::string const& family, int style, int size) : m_style(style), m_size(size) {
    open(family);
    if (!m_cairo)
        std::fprintf(stderr, "Tessaloon: no usable font for \"%s\"; its text stays empty\n",
                     family.c_str());
}

FontFace::~FontFace() = default;

void FontFace::open(std::string const& family) {
    Pattern found = matchFont(Windows1252::toUtf8(family.data(), family.size()), m_style, m_size);
    if (!found)
        return;
    auto cairo = std::make_unique<Cairo>();
    cairo->face = openFace(found.get());
    if (!cairo->face || cairo_font_face_status(cairo->face) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_ft_font_face_set_synthesize(cairo->face, synthesis(found.get(), m_style));
    cairo->font = scaledFont(cairo->face, m_size);
    if (cairo_scaled_font_status(cairo->font) != CAIRO_STATUS_SUCCESS)
        return;

    cairo_font_extents_t fe;
    cairo_scaled_font_extents(cairo->font, &fe);
    m_info.ascent = ceilPixels(fe.ascent);
    m_info.descent = ceilPixels(fe.descent);
    m_info.maxWidth = ceilPixels(fe.max_x_advance);
    m_info.leading = std::max(0, int(std::lround(fe.height)) - m_info.ascent - m_info.descent);

    // The underline where the face puts it, at least one pixel thick.
    double position = m_info.descent / 2.0, thickness = 1;
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(cairo->font)) {
        if (FT_IS_SCALABLE(ft) && ft->units_per_EM > 0) {
            double scale = double(m_size) / ft->units_per_EM;
            position = -ft->underline_position * scale;
            thickness = ft->underline_thickness * scale;
        }
        cairo_ft_scaled_font_unlock_face(cairo->font);
    }
    m_underlineThickness = std::max(1, int(std::lround(thickness)));
    m_underlineTop = int(std::lround(position - m_underlineThickness / 2.0));

    FcChar8* name = nullptr;
    if (FcPatternGetString(found.get(), FC_FAMILY, 0, &name) == FcResultMatch)
        m_resolvedFamily = (char const*)name;
    m_cairo = std::move(cairo);
}

TextRect FontFace::layoutBox(char const* bytes, size_t length) const {
    TextRect box;
    if (!m_cairo || length == 0)
        return box;
    std::vector<std::string> lines = splitLines(bytes, length, true);
    for (std::string const& line : lines) {
        GlyphRun run;
        if (layOut(m_cairo->font, line, 0, run))
            box.width = std::max(box.width, ceilPixels(advanceOf(m_cairo->font, run)));
    }
    box.height = int(lines.size()) * (m_info.ascent + m_info.descent + m_info.leading);
    return box;
}

int FontFace::charWidth(unsigned char byte) const {
    if (!m_cairo)
        return 0;
    GlyphRun run;
    char c = char(byte);
    if (!layOut(m_cairo->font, Windows1252::toUtf8(&c, 1), 0, run))
        return 0;
    return ceilPixels(advanceOf(m_cairo->font, run));
}

TextMask FontFace::rasterise(char const* bytes, size_t length) const {
    return rasterise(bytes, length,
                     TextRect{-kMaxMaskSide, -kMaxMaskSide, 3 * kMaxMaskSide, 3 * kMaxMaskSide});
}

TextMask FontFace::rasterise(char const* bytes, size_t length, TextRect const& clip) const {
    TextMask mask;
    if (!m_cairo || length == 0)
        return mask;
    cairo_scaled_font_t* font = m_cairo->font;
    int const lineHeight = m_info.ascent + m_info.descent + m_info.leading;

    // Lay every line out and find the box that its ink and underline cover.
    std::vector<std::string> lines = splitLines(bytes, length, false);
    std::vector<GlyphRun> runs(lines.size());
    std::vector<int> advances(lines.size(), 0);
    int box[4] = {0, 0, 0, 0}; // left, top, right, bottom
    for (size_t i = 0; i < lines.size(); ++i) {
        int baseline = int(i) * lineHeight;
        if (!layOut(font, lines[i], baseline, runs[i]) || runs[i].count == 0)
            continue;
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(font, runs[i].glyphs, runs[i].count, &e);
        advances[i] = ceilPixels(e.x_advance);
        if (e.width > 0 && e.height > 0)
            unite(box, int(std::floor(e.x_bearing)), baseline + int(std::floor(e.y_bearing)),
                  ceilPixels(e.x_bearing + e.width), baseline + ceilPixels(e.y_bearing + e.height));
        if ((m_style & kUnderline) && advances[i] > 0)
            unite(box, 0, baseline + m_underlineTop, advances[i],
                  baseline + m_underlineTop + m_underlineThickness);
    }
    // One pixel of margin for anti-aliasing that strays past the outline's box, then the clip.
    int left = std::max(box[0] - 1, clip.left);
    int top = std::max(box[1] - 1, clip.top);
    int right = int(std::min<int64_t>(
        {box[2] + 1, int64_t(clip.left) + clip.width, int64_t(left) + kMaxMaskSide}));
    int bottom = int(std::min<int64_t>(
        {box[3] + 1, int64_t(clip.top) + clip.height, int64_t(top) + kMaxMaskSide}));
    if (box[0] >= box[2] || left >= right || top >= bottom)
        return mask;

    CoverageCanvas canvas(right - left, bottom - top);
    if (!canvas.ready())
        return mask;
    cairo_t* cr = canvas.context();
    cairo_set_scaled_font(cr, font);
    for (size_t i = 0; i < lines.size(); ++i) {
        GlyphRun& run = runs[i];
        // Whole-pixel shifts keep the glyphs on the pixel grid that hinting aimed at.
        for (int g = 0; g < run.count; ++g) {
            run.glyphs[g].x -= left;
            run.glyphs[g].y -= top;
        }
        if (run.count > 0)
            cairo_show_glyphs(cr, run.glyphs, run.count);
        if ((m_style & kUnderline) && advances[i] > 0) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_rectangle(cr, -left, int(i) * lineHeight + m_underlineTop - top, advances[i],
                            m_underlineThickness);
            cairo_fill(cr);
        }
    }
    mask.coverage = canvas.coverage();
    mask.bounds = TextRect{left, top, right - left, bottom - top};
    return mask;
}

} // namespace host
