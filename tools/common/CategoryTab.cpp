/*
 * Draws a category tab's title with Cairo through resgen. png encodes the result of draw, so the
 * same title gives the same bytes.
 */
#include "tools/common/CategoryTab.h"

#include "tools/resgen/Palette.h"
#include "tools/resgen/Png.h"
#include "tools/resgen/Text.h"

namespace tools {

resgen::Picture CategoryTab::draw(std::string const& title) {
    using namespace resgen;
    Picture p(kWidth, kHeight);
    TextStyle const text = TextStyle{}
                               .sized(kTitleSize)
                               .bold()
                               .coloured(palette::kInk)
                               .shadowed(Rgba::hex(0xFFFFFF, 0.5));
    // The title box starts at kTitleX and ends 4 pixels before the right edge. It spans the tab's
    // full height, and the text is aligned left in it.
    drawText(p.cr(), title, {kTitleX, 0, kWidth - kTitleX - 4, double(kHeight)}, text, Align::Left);
    return p;
}

std::vector<std::uint8_t> CategoryTab::png(std::string const& title) {
    return resgen::encodePng(draw(title));
}

} // namespace tools
