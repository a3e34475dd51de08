#pragma once

#include <string>

namespace jigsaw {
class JigsawCanvas;
}

namespace e2e {

// The test build's window on the board: the state of the game and every piece's cell, place,
// group and turn, written to one file (a temporary file renamed over it, so a reader never sees
// half of it). The file is written after every drop (the canvas's drop observer) and whenever
// the board changes otherwise (a timer on the main thread: a new or resumed puzzle, a glide's
// end). The game is at rest when the canvas said so at two ticks of the timer in a row: the
// main thread, which writes the report, has shown the window's changes in between.
//
// Format, one line each:
//   state <state> drops <drops so far> rows <rows> columns <columns> cell <width> <height>
//       margin <margin> rest <1 when the game is at rest, else 0>
//       category <the gallery's category, from 0; -1 for none> pending <1 while a category
//       asked for is still being read, else 0>
//   piece <row> <column> <x> <y> <group> <quarter turns>     (bottom of the board to the top)
//
// Threads: the drop observer runs on the input thread, the timer on the main thread; both read
// the board under the canvas lock and write the file under the report's own mutex.
class PieceReport {
public:
    // Starts reporting to the file named by $TESSALOON_PIECE_REPORT; nothing when it is unset.
    static void install();
    // The report of the canvas's board as it stands (takes the canvas lock), with `rest` as
    // the word on rest.
    static std::string describe(jigsaw::JigsawCanvas& canvas, long drops, bool rest);
};

} // namespace e2e
