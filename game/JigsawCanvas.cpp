#include "game/JigsawCanvas.h"

#include "core/String.h"
#include "window/AudioClip.h"
#include "window/Event.h"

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

// ---- for the gallery and the start panel ----

void JigsawCanvas::needsUpdate() {
    clearEvents(window::Event::kAction);
    auto what = lang::adoptRef(new lang::String("UPDATECUT"));
    // No source: a queued event holding the canvas would keep it alive through its own queue.
    auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kAction, what.get()));
    setEvent(e.get());
}

} // namespace jigsaw
