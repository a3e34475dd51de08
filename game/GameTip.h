#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

#include <cstdint>

namespace jigsaw {

// One timed hint: the resource string that holds its text, whether it may be shown, and how
// often it has been shown in this game.
//
// Threads: read and changed by its list's holder under the canvas lock (see GameTips).
class GameTip : public lang::Object {
public:
    TESS_CLASS(GameTip, Object);

    GameTip(int32_t id, bool enabled) : id(id), enabled(enabled) {}

    int32_t id;
    bool enabled;
    int32_t shownCount = 0;
};

} // namespace jigsaw
