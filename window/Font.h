#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/String.h"

#include <atomic>
#include <cstdint>

namespace host {
class FontFace;
}

namespace window {

class FontMetrics;

// A font by family name, style and size (pixels per em), which drawing contexts use for text
// and text sprites measure with. The host face behind it is looked up when first needed.
//
// Threads: a font may be shared by contexts and sprites on several threads. Its fields do not
// change after construction; the metrics are made once under the font's own monitor, and the
// face pointer is set at most once (every thread that looks it up finds the same face).
class Font : public lang::Object {
public:
    TESS_CLASS(Font, lang::Object);

    enum Style { kBold = 1, kItalic = 2, kUnderline = 4 };

    // Other style bits are dropped; the last three arguments are not used.
    Font(char const* name, int style, int size, int, int, int);
    Font(Font const&) = delete;
    Font& operator=(Font const&) = delete;
    ~Font() override;

    // Looks the host face up now, so that the first text drawn with it does not wait for it.
    void apply() const;
    // The host face that lays out and rasterises this font's text.
    host::FontFace const& face() const;
    // The metrics, made on first use; one more reference, which the caller releases.
    FontMetrics* getFontMetrics();

    int getStyle() const { return m_style; }
    int getSize() const { return m_size; }

private:
    lang::String m_name; // Windows-1252, as given
    int16_t m_style;
    int16_t m_size;
    lang::Ref<FontMetrics> m_metrics; // guarded by this font's monitor
    mutable std::atomic<host::FontFace const*> m_face{nullptr};
};

} // namespace window
