#pragma once

#include "core/String.h"

namespace sprite {

// One row of a high-score table.
class ScoreObject : public lang::Object {
public:
    ScoreObject(lang::String const& name, int score, int level, int setting)
        : name(name), score(score), level(level), setting(setting) {}

    bool typeof(char const* n) const override {
        return isName(n, "ScoreObject") || Object::typeof(n);
    }
    char const* classname() const override { return "ScoreObject"; }

    lang::String name;
    int score;
    int level;
    int setting;
};

} // namespace sprite
