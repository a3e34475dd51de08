// The game's registry of classes as the shipped program has it: linked as the game is, this
// program writes the name of every class object that entered the registry, one a line, sorted.
// The game itself cannot be asked without a window.
#include "core/Class.h"
#include "core/Hashtable.h"
#include "core/Ref.h"
#include "game/GameMain.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main() {
    // Refers to the game's body as the shipped main does, so that the link keeps the same
    // objects whatever way the layers are linked; never called.
    int (*volatile game)() = &jigsaw::runGame;
    (void)game;

    std::vector<std::string> names;
    if (util::Hashtable* classes = lang::Class::s_hshClasses) {
        auto keys = lang::adoptRef(classes->keys());
        while (keys->hasMoreElements())
            names.emplace_back(static_cast<char const*>(keys->nextElement()->toString()));
    }
    std::sort(names.begin(), names.end());
    for (std::string const& name : names)
        std::printf("%s\n", name.c_str());
    return 0;
}
