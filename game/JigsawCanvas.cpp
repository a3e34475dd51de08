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
    // The request is posted to the main thread; its wait there is bounded and short.
    if (auto* clip = static_cast<window::AudioClip*>(canvas->sounds[kClickSound]))
        clip->play();
}

} // namespace jigsaw
