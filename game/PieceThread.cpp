#include "game/PieceThread.h"

#include "game/JigsawCanvas.h"

namespace jigsaw {

void PieceThread::run() {
    if (newCut) {
        canvas->newPuzzle();
        if (canvas->isStopRequested())
            return;
        canvas->startedGame();
        return;
    }
    // A saved puzzle that cannot be read goes back to the gallery instead of into play.
    if (canvas->loadPuzzle(packPath) && !canvas->isStopRequested())
        canvas->startedGame();
    else if (canvas->isStopRequested())
        return;
    else if (canvas->packChanged())
        canvas->startAfresh();
    else
        canvas->failedResume();
}

} // namespace jigsaw
