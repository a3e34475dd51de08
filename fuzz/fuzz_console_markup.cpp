// Writes any bytes into a small console as marked-up text, then draws it: markers cut off at
// the end, bad colour digits, control bytes and lines filled to the last cell must neither
// read past the text or a line nor loop.
#include "core/Ref.h"
#include "core/String.h"
#include "sprite/RichTTYSprite.h"
#include "window/Color.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 4096)
        return 0;
    static window::Color text(0, 0, 0);
    static auto console = lang::adoptRef(new sprite::RichTTYSprite(160, 60, 12, &text, nullptr, 1));
    static auto canvas = lang::adoptRef(new window::Image(160, 60, 1, 0));
    console->clearText();
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    console->appendText(lang::String(bytes.c_str(), 0, int(size)));
    console->drawSprite(*lang::adoptRef(canvas->getGraphics()));
    if (console->getLineCount() > sprite::RichTTYSprite::kMaxScrollLines)
        __builtin_trap();
    return 0;
}
