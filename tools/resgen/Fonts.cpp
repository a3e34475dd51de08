/*
 * Builds the two cairo font faces (regular and bold) and the one font-options object that the
 * resgen pictures are drawn with, and frees them again. resolvedPattern asks fontconfig for the
 * kFamily file of a weight and refuses any substitute family. face and options create their
 * objects on first call and keep them in file-level slots, so every later call returns the same
 * pointer. shutdown must come after the last use: it destroys the cached objects, resets the slots
 * to null, then tears down cairo's static data and fontconfig.
 */
#include "tools/resgen/Fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace resgen {

namespace {

// The match must report exactly this family name (strcmp), so a fallback family that fontconfig
// offers instead is rejected.
constexpr char kFamily[] = "Liberation Sans";

// Slot 0 caches the regular face and slot 1 the bold one; null means not made yet.
cairo_font_face_t* g_faces[2] = {nullptr, nullptr};
cairo_font_options_t* g_options = nullptr;

// Finds the font file of the family and weight and makes a pattern that names only that file,
// with fixed rendering settings.
FcPattern* resolvedPattern(Fonts::Weight weight) {
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<FcChar8 const*>(kFamily));
    FcPatternAddInteger(wanted, FC_WEIGHT,
                        weight == Fonts::Weight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(wanted, FC_SLANT, FC_SLANT_ROMAN);
    // Config and default substitutions must be applied to the request before FcFontMatch, as
    // fontconfig expects for a match pattern.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);

    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    // FcFontMatch returns its nearest font even when the family is absent, so success also needs
    // the matched family to equal kFamily and a file path to be present.
    bool found = match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                 std::strcmp(reinterpret_cast<char const*>(family), kFamily) == 0 &&
                 FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (!found) {
        if (match)
            FcPatternDestroy(match);
        throw std::runtime_error(std::string("font family \"") + kFamily +
                                 "\" is not installed (Debian package fonts-liberation2)");
    }
    // FC_INDEX picks the face inside a multi-face file; if the match lacks it, index stays 0.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);

    // The new pattern names only the file and face index, with antialiasing on, hinting off and no
    // subpixel order, matching the settings in options().
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, file);
    FcPatternAddInteger(pattern, FC_INDEX, index);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
    FcPatternAddBool(pattern, FC_AUTOHINT, FcFalse);
    FcPatternAddInteger(pattern, FC_RGBA, FC_RGBA_NONE);
    FcPatternDestroy(match);
    return pattern;
}

} // namespace

cairo_font_face_t* Fonts::face(Weight weight) {
    // A reference to the slot, so the face created below is stored in the cache.
    cairo_font_face_t*& slot = g_faces[weight == Weight::Bold ? 1 : 0];
    if (!slot) {
        FcPattern* pattern = resolvedPattern(weight);
        slot = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
    }
    return slot;
}

cairo_font_options_t* Fonts::options() {
    if (!g_options) {
        g_options = cairo_font_options_create();
        cairo_font_options_set_antialias(g_options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(g_options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(g_options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_subpixel_order(g_options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    }
    return g_options;
}

void Fonts::shutdown() {
    // Each slot is reset to null so a later face() call builds a new face instead of returning a
    // destroyed one.
    for (cairo_font_face_t*& slot : g_faces) {
        if (slot)
            cairo_font_face_destroy(slot);
        slot = nullptr;
    }
    if (g_options)
        cairo_font_options_destroy(g_options);
    g_options = nullptr;
    // The cached faces and options are destroyed first, then cairo's static data, then fontconfig.
    cairo_debug_reset_static_data();
    FcFini();
}

} // namespace resgen
