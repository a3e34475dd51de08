// The game as shipped, plus the piece report that the end-to-end tests read.
#include "game/GameMain.h"
#include "tests/e2e/program/PieceReport.h"

int main() {
    e2e::PieceReport::install();
    return jigsaw::runGame();
}
