#pragma once

#include <cairo.h>

namespace resgen {

// The two faces of Liberation Sans that every label is set in, found through fontconfig. The
// faces are made from the font files alone, with grey antialiasing and no hinting, so that the
// desktop's own font settings cannot change the pictures.
class Fonts {
public:
    enum class Weight { Regular, Bold };

    // The face of that weight (made on first use; throws when the family is not installed).
    static cairo_font_face_t* face(Weight weight);
    // Font options that go with the faces.
    static cairo_font_options_t* options();
    // Frees the faces and fontconfig's caches; call once, after the last picture is drawn.
    static void shutdown();
};

} // namespace resgen
