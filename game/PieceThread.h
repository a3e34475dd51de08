#pragma once

#include "core/ClassDecl.h"
#include "core/String.h"
#include "core/Thread.h"

namespace jigsaw {

class JigsawCanvas;

// The thread that cuts a new puzzle (newPuzzle) or rebuilds a saved one (loadPuzzle) and then
// makes it playable. A saved puzzle that cannot be read never reaches play: the canvas goes
// back to the gallery instead, and so does a cut or a rebuild that ends on an error.
//
// Threads: made on the main thread, started by the render thread, run on its own; the canvas
// is not counted (it joins this thread before it goes).
class PieceThread : public lang::Thread {
public:
    TESS_CLASS(PieceThread, Thread);

    PieceThread(JigsawCanvas* canvas, bool newCut, lang::String const& path)
        : canvas(canvas), newCut(newCut), packPath(path) {}

    void run() override;
    bool isNewCut() const { return newCut; }

private:
    // The cut or the rebuild and the start of play; throws what they throw.
    void runSteps();

    JigsawCanvas* canvas;
    bool newCut;
    lang::String packPath;
};

} // namespace jigsaw
