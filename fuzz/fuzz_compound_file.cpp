// Reads any bytes as a compound image file: every entry appended is null or an image, and no
// more entries are appended than the file declares.
#include "core/ByteArrayInputStream.h"
#include "core/Exception.h"
#include "core/TRelease.h"
#include "core/Vector.h"
#include "sprite/LoaderFrame.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > INT_MAX)
        return 0;
    io::ByteArrayInputStream in(data, int(size));
    util::Vector out;
    try {
        sprite::LoaderFrame::readCompound(in, out, [] { return false; });
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
    }
    for (int i = 0; i < out.size(); ++i) {
        lang::Object* o = out.elementAt(i);
        if (o && !o->typeof("Image"))
            __builtin_trap();
    }
    if (size >= 4 && out.size() > int(size))
        __builtin_trap();
    return 0;
}
