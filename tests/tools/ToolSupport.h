#pragma once

#include "tests/support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// Helpers of the resource tool's tests: a scratch folder, running the tool, and readers for
// what it writes.
namespace toolsupport {

struct ToolResult {
    int exitCode = -1;  // the exit status, or -1 when the tool did not exit normally
    std::string errors; // what it wrote to standard error
};

// Runs the built program with the arguments (no shell) and waits for it.
ToolResult runProgram(std::string const& program, std::vector<std::string> const& args,
                      std::filesystem::path const& scratch);
// runProgram of the resource tool, tess_resgen.
ToolResult runTool(std::vector<std::string> const& args, std::filesystem::path const& scratch);

// The sizes that the build has the resource tool draw the program's icon at and installs.
std::vector<int> buildIconSizes();

std::vector<std::uint8_t> readBytes(std::filesystem::path const& file);

// Names and kinds of everything below root ("name", "name/" for folders, "name|" for pipes,
// "name@" for links), sorted.
std::set<std::string> listing(std::filesystem::path const& root);

// FNV-1a checksums of every regular file below root, by path relative to root.
std::map<std::string, std::uint64_t> checksums(std::filesystem::path const& root);

// One token of the game data file, split by its rules: blanks are bytes 0 to 32, ";" starts a
// comment that runs to the next CR, a double quote starts a string that runs to the next one.
struct DataToken {
    std::string text;
    bool quoted = false;
};
std::vector<DataToken> dataTokens(std::string const& bytes);

// The game data file's four counted lists.
struct DataLists {
    std::vector<DataToken> images, sounds, strings;
    std::vector<long> ints;
};
// Reads the four lists; throws std::runtime_error when a count or an integer is not a number
// or the file ends early.
DataLists readDataLists(std::string const& bytes);

// A decoded PNG file, 8-bit RGBA.
struct Rgba8 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    bool ok = false;
    std::string error;
};
Rgba8 decodePng(std::vector<std::uint8_t> const& bytes);

} // namespace toolsupport
