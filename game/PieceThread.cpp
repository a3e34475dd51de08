#include "game/PieceThread.h"

#include "core/Exception.h"
#include "core/TRelease.h"
#include "game/JigsawCanvas.h"

#include <cstdio>
#include <exception>

namespace jigsaw {

void PieceThread::run() {
    // An error must not end the thread with the cutting screen left up: the player is taken
    // back to the gallery, as after a saved puzzle that cannot be read.
    try {
        runSteps();
        return;
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        lang::String const text = e->toString();
        std::fprintf(stderr, "Tessaloon: the puzzle could not be made: %s\n",
                     static_cast<char const*>(text));
    } catch (std::exception const& e) {
        std::fprintf(stderr, "Tessaloon: the puzzle could not be made: %s\n", e.what());
    }
    if (canvas->isStopRequested())
        return;
    if (newCut)
        canvas->failedCut();
    else
        canvas->failedResume();
}

void PieceThread::runSteps() {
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
