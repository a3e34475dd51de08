/*
 * Looks up a font's host face on first use and caches the pointer atomically, so apply() only
 * warms that lookup; getFontMetrics builds the metrics once under the font's monitor.
 */
#include "window/Font.h"

#include "core/Lock.h"
#include "host/FontFace.h"
#include "window/FontMetrics.h"

namespace window {

// The mask keeps only bold, italic and underline: style 9 becomes 1.
Font::Font(char const* name, int style, int size, int, int, int)
    : m_name(name ? name : ""), m_style(int16_t(style & (kBold | kItalic | kUnderline))),
      m_size(int16_t(size)) {}

Font::~Font() = default;

void Font::apply() const {
    face();
}

host::FontFace const& Font::face() const {
    host::FontFace const* face = m_face.load(std::memory_order_acquire);
    if (face == nullptr) {
        // Racing threads get the same face from the host's cache; whichever stores last wins.
        face = &host::FontFace::find(std::string(m_name, size_t(m_name.length())), m_style, m_size);
        m_face.store(face, std::memory_order_release);
    }
    return *face;
}

FontMetrics* Font::getFontMetrics() {
    lang::Lock lock(*this);
    if (!m_metrics)
        m_metrics = lang::adoptRef(new FontMetrics(this));
    // The caller gets its own reference to the metrics, and the font keeps m_metrics.
    return lang::retainRef(m_metrics.get()).detach();
}

} // namespace window
