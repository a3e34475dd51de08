#include <cstdio>

// The game is being built layer by layer; until its frame exists this program only says so.
int main() {
    std::puts("Tessaloon: the game itself is not built yet. This build holds the core library, "
              "the window layer and the game's resources; run scripts/test.sh to check them.");
    return 0;
}
