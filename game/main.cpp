/*
 * Program entry point: hands control to jigsaw::runGame and returns its result as the exit status.
 */
#include "game/GameMain.h"

int main() {
    return jigsaw::runGame();
}
