#pragma once

#include "core/ClassDecl.h"
#include "core/String.h"

namespace sprite {

// One row of a high-score table.
class ScoreObject : public lang::Object {
public:
    TESS_CLASS(ScoreObject, Object);

    ScoreObject(lang::String const& name, int score, int level, int setting)
        : name(name), score(score), level(level), setting(setting) {}

    lang::String name;
    int score;
    int level;
    int setting;
};

} // namespace sprite
