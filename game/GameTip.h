#pragma once

#include "core/Object.h"

#include <cstdint>

namespace jigsaw {

// One timed hint: the resource string that holds its text, whether it may be shown, and how
// often it has been shown in this game.
//
// Threads: read and changed by its list's holder under the canvas lock (see GameTips).
class GameTip : public lang::Object {
public:
    GameTip(int32_t id, bool enabled) : id(id), enabled(enabled) {}

    int32_t id;
    bool enabled;
    int32_t shownCount = 0;

    bool typeof(char const* name) const override {
        return isName(name, type()) || Object::typeof(name);
    }
    char const* classname() const override { return type(); }
    static char const* type() { return "GameTip"; }
};

} // namespace jigsaw
