#include "game/JigsawCanvas.h"

#include "window/AudioClip.h"

namespace jigsaw {

std::atomic<JigsawCanvas*> JigsawCanvas::g_canvas{nullptr};

JigsawCanvas::JigsawCanvas() {
    g_canvas.store(this);
}

JigsawCanvas::~JigsawCanvas() {
    JigsawCanvas* self = this;
    g_canvas.compare_exchange_strong(self, nullptr);
}

void JigsawCanvas::playClick() {
    JigsawCanvas* canvas = g_canvas.load();
    if (canvas == nullptr || canvas->sounds.length() <= kClickSound)
        return;
    // The caller holds the canvas lock, which the main thread may be waiting for: the request
    // is posted without waiting for it to be carried out.
    if (auto* clip = static_cast<window::AudioClip*>(canvas->sounds[kClickSound]))
        clip->postPlay();
}

// ---- what the panels ask of the board

int JigsawCanvas::getCanvasWidth() {
    return size().width;
}

int JigsawCanvas::getCanvasHeight() {
    return size().height;
}

void JigsawCanvas::savingDone() {
    // The board's side of a finished save (state and panels) is the board controller's.
}

} // namespace jigsaw
