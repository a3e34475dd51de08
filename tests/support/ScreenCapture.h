#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tess_test {

// The screen of the virtual X server that the on-screen tests run under: the server keeps it
// as an XWD file in the folder named by TESS_SCREEN_DIR (its -fbdir), updated as it draws.
// Answers false when there is no such screen or the area lies outside it; out holds the area's
// pixels as opaque ARGB words, rows top to bottom.
bool readScreen(int x, int y, int width, int height, std::vector<uint32_t>& out);
// The whole screen the same way, with its size.
bool readWholeScreen(std::vector<uint32_t>& out, int& width, int& height);

// Runs a program (found on PATH) with its arguments and waits for it; answers its exit status,
// -1 when it could not be run. `whileWaiting` runs between checks (the event loop).
int runProgram(std::vector<std::string> const& args, void (*whileWaiting)() = nullptr);

} // namespace tess_test
