// Reads any bytes as the grid fields and piece records of a saved puzzle, as the saved-puzzle
// reader does: the first byte picks the version (4, 5 or 6). The grid fields either come in
// range or throw and change nothing; a record either takes an empty cell inside the grid with
// a rotation that the grid allows, or throws and leaves the grid as it was.
#include "core/ByteArrayInputStream.h"
#include "core/Exception.h"
#include "core/Ref.h"
#include "core/TRelease.h"
#include "game/PieceSprite.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

using jigsaw::PieceSprite;

int filledCells() {
    int n = 0;
    for (int i = 0; i < PieceSprite::gPieces.length(); ++i)
        n += PieceSprite::gPieces[i] != nullptr;
    return n;
}

bool readGrid(io::InputStream& in, int version) {
    int const rows = PieceSprite::getRows(), width = PieceSprite::getPieceWidth();
    try {
        PieceSprite::loadGlobals(in, version);
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        if (PieceSprite::getRows() != rows || PieceSprite::getPieceWidth() != width)
            __builtin_trap();
        return false;
    }
    if (PieceSprite::getRows() < 1 || PieceSprite::getRows() > 255 ||
        3 * PieceSprite::getMaxWidth() > PieceSprite::kMaxMaskSide)
        __builtin_trap();
    return true;
}

void readRecords(io::ByteArrayInputStream& in, int version) {
    while (in.position() < in.size()) {
        int const before = filledCells();
        try {
            auto piece = lang::adoptRef(new PieceSprite(in, version));
            if (PieceSprite::getPiece(piece->getRow(), piece->getColumn()) != piece.get() ||
                (piece->getRotation() != 0 && !PieceSprite::getRotationAllowed()))
                __builtin_trap();
        } catch (lang::Exception* e) {
            lang::TRelease<lang::Exception> held(e);
            if (filledCells() != before)
                __builtin_trap();
            return;
        }
        if (filledCells() != before + 1)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > INT_MAX)
        return 0;
    int const version = 4 + data[0] % 3;
    io::ByteArrayInputStream in(data + 1, int(size - 1));
    PieceSprite::setPuzzleSize(0, 0);
    if (readGrid(in, version))
        readRecords(in, version);
    PieceSprite::setPuzzleSize(0, 0);
    return 0;
}
