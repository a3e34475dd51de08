/*
 * Reads back what the game leaves for the end-to-end tests: the piece report's text, and the saved
 * puzzle records in the options database, fetched through the sqlite3 command with values passed
 * as hex. parseBoard reads the report's fixed first line, then its optional name and value words,
 * then one "piece" line per piece. parseRecord decodes a record's big-endian fields and judges
 * whether it was written up to its end mark. databasePath finds the store that sqlite,
 * dumpOptions, intOption and savedPuzzles query.
 */
#include "tests/e2e/PieceReading.h"

#include "tests/e2e/GameSession.h"
#include "tests/support/FileText.h"

#include <filesystem>
#include <sstream>

namespace e2e {
namespace {

// Two-byte values are sign-extended through int16_t, so the bytes FF FE give -2, not 65534.
int bigEndian(std::vector<uint8_t> const& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | b[at + size_t(i)];
    if (size == 2)
        return int16_t(v);
    return int32_t(v);
}

// A trailing odd digit is dropped: "0F7" gives just {0x0F}.
std::vector<uint8_t> fromHex(std::string const& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace

// An empty board is not one group.
bool Board::oneGroup() const {
    for (Piece const& p : pieces)
        if (p.group != pieces.front().group)
            return false;
    return !pieces.empty();
}

Piece const* Board::at(int row, int column) const {
    for (Piece const& p : pieces)
        if (p.row == row && p.column == column)
            return &p;
    return nullptr;
}

std::optional<Board> readBoard(std::string const& path) {
    std::optional<std::string> const text = tess_test::fileText(path);
    if (!text)
        return std::nullopt;
    return parseBoard(*text);
}

std::optional<Board> parseBoard(std::string const& text) {
    std::istringstream in(text);
    Board b;
    std::string word;
    in >> word >> b.state >> word >> b.drops >> word >> b.rows >> word >> b.columns >> word >>
        b.cellWidth >> b.cellHeight >> word >> b.margin;
    // Only the last label is checked; a failed number anywhere on the line also leaves the stream
    // failed.
    if (!in || word != "margin")
        return std::nullopt;
    // The words on rest and on the gallery's category follow when the report has them.
    std::string line;
    // The rest of the first line alone, so the optional words never run into the piece lines.
    std::getline(in, line);
    std::istringstream words(line);
    std::string name;
    int value = 0;
    while (words >> name >> value) {
        if (name == "rest")
            b.rest = value == 1;
        else if (name == "category")
            b.category = value;
        else if (name == "pending")
            b.categoryPending = value != 0;
    }
    Piece p;
    // Reading stops at the first line that does not parse; a parsed line whose word is not "piece"
    // rejects the whole report.
    while (in >> word >> p.row >> p.column >> p.x >> p.y >> p.group >> p.turns) {
        if (word != "piece")
            return std::nullopt;
        b.pieces.push_back(p);
    }
    return b;
}

// Version 6 only. Kind 15 is the completed mark, kind 1 is a puzzle in progress. Rows are at byte
// 23, columns at 27 and the piece count at 69, with 11-byte pieces from byte 73.
std::optional<SavedRecord> parseRecord(std::vector<uint8_t> const& b) {
    if (b.size() < 3)
        return std::nullopt;
    SavedRecord r;
    r.version = b[0];
    r.kind = b[1];
    if (r.version != 6)
        return std::nullopt;
    if (r.kind == 15) {
        // A completed record may keep the checksum of the picture it was made on.
        r.whole = (b.size() == 3 || b.size() == 7) && b[2] == 0x74;
        return r;
    }
    if (r.kind != 1 || b.size() < 73)
        return std::nullopt;
    r.rows = bigEndian(b, 23, 4);
    r.columns = bigEndian(b, 27, 4);
    int const n = bigEndian(b, 69, 4);
    // With six pieces, the end is 73 + 66 = 139, the time runs to 142 and the end mark is at 143,
    // so at least 144 bytes are needed.
    if (n < 0 || b.size() < 73 + size_t(n) * 11 + 5)
        return std::nullopt;
    for (int i = 0; i < n; ++i) {
        size_t const at = 73 + size_t(i) * 11;
        // Each piece holds x, y and group first, then row, column and turns as single bytes at
        // offsets 8 to 10.
        r.pieces.push_back(Piece{b[at + 8], b[at + 9], bigEndian(b, at, 2), bigEndian(b, at + 2, 2),
                                 bigEndian(b, at + 4, 4), b[at + 10]});
    }
    size_t const end = 73 + size_t(n) * 11;
    r.elapsed = uint32_t(bigEndian(b, end, 4));
    // The checksum of the pack's picture, then the board's size (tagged "b"), may follow the end
    // mark.
    size_t const trailer = b.size() - (end + 5);
    // The size check above keeps trailer from wrapping below zero. A trailer of 5 is the "b" tag
    // and four bytes; 9 adds a four-byte checksum before it.
    r.whole = b[end + 4] == 0x74 &&
              (trailer == 0 || trailer == 4 || (trailer == 5 && b[end + 5] == 'b') ||
               (trailer == 9 && b[end + 9] == 'b'));
    return r;
}

std::string databasePath(std::string const& configHome) {
    std::filesystem::path const folder = std::filesystem::path(configHome) / "tessaloon";
    std::error_code ec;
    // The error_code form yields no entries for a missing folder instead of throwing; an absent
    // store gets a path that exists() then reports missing.
    for (auto const& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".sqlite")
            return entry.path().string();
    return (folder / "missing.sqlite").string();
}

std::optional<std::string> sqlite(std::string const& database, std::string const& statement) {
    std::string out;
    if (runCapturing({"sqlite3", "-readonly", "-batch", database, statement}, out) != 0)
        return std::nullopt;
    return out;
}

std::optional<std::string> dumpOptions(std::string const& database) {
    return sqlite(database, "SELECT CAST(key AS TEXT), kind, hex(value) FROM options ORDER BY key");
}

std::optional<int> intOption(std::string const& database, std::string const& key) {
    auto out = sqlite(database, "SELECT value FROM options WHERE kind = 1 AND key = CAST('" + key +
                                    "' AS BLOB)");
    // No matching row prints nothing; stoi reads the digits before the newline.
    if (!out || out->empty())
        return std::nullopt;
    return std::stoi(*out);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>>
savedPuzzles(std::string const& database) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    auto text = sqlite(database, "SELECT CAST(key AS TEXT), hex(value) FROM options WHERE kind = 3 "
                                 "AND instr(CAST(key AS TEXT), ':') > 0 ORDER BY key");
    if (!text)
        return out;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind, because a '|' may occur in the key but never in the hex.
        auto const bar = line.rfind('|');
        if (bar != std::string::npos)
            out.emplace_back(line.substr(0, bar), fromHex(line.substr(bar + 1)));
    }
    return out;
}

} // namespace e2e
