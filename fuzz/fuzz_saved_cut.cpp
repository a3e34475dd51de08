// Reads any bytes as the cut fields of a saved puzzle followed by version 4 sides, as the
// saved-puzzle reader does. A read either succeeds with values in range or throws and leaves
// what it would have set as it was; a side never holds more than its eight points.
#include "core/ByteArrayInputStream.h"
#include "core/Exception.h"
#include "core/TRelease.h"
#include "game/Side.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using jigsaw::Side;

struct CutFields {
    int32_t values[9];
    bool operator==(CutFields const& o) const {
        return std::memcmp(values, o.values, sizeof values) == 0;
    }
};

CutFields current() {
    return {{Side::gStyle, Side::gBaseX, Side::gBaseY, Side::gBaseVariability, Side::gLobeHeight,
             Side::gLobeX, Side::gLobeY, Side::gLobeVariability, Side::gCornerVariability}};
}

bool inRange(int32_t value) {
    return value >= -Side::kMaxSavedValue && value <= Side::kMaxSavedValue;
}

void readGlobals(io::InputStream& in) {
    CutFields before = current();
    try {
        Side::loadGlobals(in, 4);
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        if (!(current() == before))
            __builtin_trap();
        return;
    }
    if (Side::gStyle > jigsaw::kCutJagged || !inRange(Side::gBaseX) || !inRange(Side::gLobeY))
        __builtin_trap();
}

void readSides(io::ByteArrayInputStream& in) {
    Side side;
    while (in.position() < in.size()) {
        Side before = side;
        try {
            side.load(in);
        } catch (lang::Exception* e) {
            lang::TRelease<lang::Exception> held(e);
            if (std::memcmp(&side, &before, sizeof side) != 0)
                __builtin_trap();
            return;
        }
        if (side.getBezierCount() < 0 || side.getBezierCount() > Side::kMaxPoints)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > INT_MAX)
        return 0;
    io::ByteArrayInputStream in(data, int(size));
    readGlobals(in);
    readSides(in);
    return 0;
}
