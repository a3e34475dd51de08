// Reads any bytes as a saved puzzle. An accepted record must apply to the grid and the cut
// without a throw (the parser's checks cover every check of the stream readers), fill every
// cell, and, in version 6, be written again byte for byte.
#include "core/Exception.h"
#include "core/TRelease.h"
#include "game/PieceSprite.h"
#include "game/SavedPuzzle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using jigsaw::PieceSprite;
using jigsaw::SavedPuzzle;

void apply(SavedPuzzle const& s) {
    try {
        s.applyGlobals();
        for (size_t i = 0; i < s.pieces.size(); ++i)
            auto piece = s.makePiece(i);
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        __builtin_trap();
    }
    for (int r = 1; r <= s.rows; ++r)
        for (int c = 1; c <= s.columns; ++c)
            if (!PieceSprite::getPiece(r, c))
                __builtin_trap();
    PieceSprite::setPuzzleSize(0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    auto parsed = SavedPuzzle::parse(data, size);
    if (!parsed.record) {
        if (!parsed.reason)
            __builtin_trap();
        return 0;
    }
    SavedPuzzle const& s = *parsed.record;
    if (s.version == SavedPuzzle::kVersion && s.write() != std::vector<uint8_t>(data, data + size))
        __builtin_trap();
    apply(s);
    return 0;
}
