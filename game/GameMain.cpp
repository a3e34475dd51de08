#include "game/GameMain.h"

#include "core/HostUtil.h"
#include "core/Ref.h"
#include "core/ResourceFile.h"
#include "game/MyFrame.h"
#include "host/EventLoop.h"

namespace jigsaw {

int runGame() {
    lang::setResourceDLL("Jigsaw.dll");
    auto frame = lang::adoptRef(new MyFrame);
    if (!frame->create(nullptr, util::RectangleNM(0, 0, -1024, -768))) {
        MessageBox(nullptr, "The game's window could not be made.", "Tessaloon", MB_OK);
        return 1;
    }
    host::EventLoop::runApplication();
    // A start that could not load has told the player why; whatever started the game learns
    // it too.
    return frame->loadFailed() ? 1 : 0;
}

} // namespace jigsaw
