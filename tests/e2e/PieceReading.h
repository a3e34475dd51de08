#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// What the end-to-end tests read back from a game: the test build's piece report (see
// tests/e2e/program/PieceReport.h) and the saved puzzle records in the options database (read
// with the sqlite3 command, read-only, so that the test never changes what the game stored).
struct Piece {
    int row = 0;
    int column = 0;
    int x = 0;
    int y = 0;
    int group = 0;
    int turns = 0;
    bool operator==(Piece const&) const = default;
};

struct Board {
    int state = -1;
    long drops = 0;
    int rows = 0;
    int columns = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int margin = 0;
    bool rest = false;            // the game was at rest as the report was written
    int category = -1;            // the category the gallery shows
    bool categoryPending = false; // a category asked for is still being read
    std::vector<Piece> pieces;    // bottom of the board to the top

    bool oneGroup() const;
    Piece const* at(int row, int column) const;
};

// The report file; none when it is missing or not whole.
std::optional<Board> readBoard(std::string const& path);
// The same from the report's text.
std::optional<Board> parseBoard(std::string const& text);

// A saved puzzle record: the completed mark, or one in progress with its pieces and time.
struct SavedRecord {
    int version = 0;
    int kind = 0;
    int rows = 0;
    int columns = 0;
    std::vector<Piece> pieces; // in the stored order, bottom to top
    int64_t elapsed = 0;
    bool whole = false; // read to its end mark
};
std::optional<SavedRecord> parseRecord(std::vector<uint8_t> const& bytes);

// The options database of the configuration folder (the game's one domain).
std::string databasePath(std::string const& configHome);
// Runs one statement with the sqlite3 command, read-only; answers its output, none on failure.
std::optional<std::string> sqlite(std::string const& database, std::string const& statement);
// Every key with its kind and value in hex, "key|kind|HEX" lines in key order.
std::optional<std::string> dumpOptions(std::string const& database);
std::optional<int> intOption(std::string const& database, std::string const& key);
// The keys of saved puzzles ("<category folder>:<pack file>") with their bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> savedPuzzles(std::string const& database);

} // namespace e2e
