// Any bytes as a bitmap font's metrics image (the first byte tells how many glyph entries,
// the words after it their values) and the rest as its text: measuring, wrapping, truncating
// and drawing must stay inside the images and must not overflow or loop.
#include "core/IntArray.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "sprite/NewFontSprite.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 8192)
        return 0;
    int const entries = data[0] % 40 + 1;
    size_t const metricBytes = std::min(size - 1, size_t(entries) * 6 * 4);
    auto metrics = lang::adoptRef(new window::Image(6, entries, 1, 0));
    std::memcpy(metrics->getImageBuffer(), data + 1, metricBytes);
    auto glyphs = lang::adoptRef(new window::Image(64, 32, 1, 0));
    std::string const text(reinterpret_cast<char const*>(data + 1 + metricBytes),
                           size - 1 - metricBytes);

    auto s = lang::adoptRef(new sprite::NewFontSprite());
    window::ImageArray images(2);
    images[0] = glyphs;
    images[1] = metrics;
    lang::IntArray ints(7);
    int const values[] = {3, 4, data[0] % 3, int(0x80808080u), 2, 0, data[0] % 5 - 2};
    for (int i = 0; i < 7; ++i)
        ints[i] = values[i];
    s->init(images, ints);
    s->setText(text.c_str());
    auto canvas = lang::adoptRef(new window::Image(80, 40, 1, 0));
    s->drawSprite(*lang::adoptRef(canvas->getGraphics()));
    s->wrapToWidth(50);
    s->truncateToWidth(30);
    s->setMarquee(1, data[0] & 1 ? 7 : -7, 1);
    util::RectangleNM rect;
    for (int t = 0; t < 4; ++t)
        s->nextFrame(t, rect, *lang::adoptRef(new util::Region()));
    s->drawSprite(*lang::adoptRef(canvas->getGraphics()));
    return 0;
}
