#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace makepack {

// The tab picture of the category folder that a pack is written to, categoryName.png: made
// when the folder has none, titled with the folder's name unless a title is given, and never
// written over anything already there. Without a title given, only a category folder (one
// inside a folder named "Puzzles", as the game's puzzles folder is) gets a tab, so that a pack
// made anywhere else leaves nothing beside it.
class CategoryTabFile {
public:
    static constexpr char const* kFileName = "categoryName.png";
    static constexpr char const* kPuzzlesFolder = "Puzzles";

    // Plans the tab for a pack written to packPath and draws it when it is wanted. Throws
    // std::runtime_error for a title that cannot be a tab's (empty, not UTF-8 that fits
    // Windows-1252, or holding control characters), naming where it came from.
    CategoryTabFile(std::string const& packPath, std::optional<std::string> const& title);

    // Whether a tab is to be made, and where, with what title.
    bool wanted() const { return m_wanted; }
    std::string const& path() const { return m_path; }
    std::string const& title() const { return m_title; }
    // A note for the person who gave a title when the folder has a tab already: "" otherwise.
    std::string const& note() const { return m_note; }

    // Writes the tab, unless something has taken its name meanwhile; answers whether it wrote
    // it. Errors are std::runtime_error.
    bool write() const;

private:
    bool m_wanted = false;
    std::string m_path;
    std::string m_title;
    std::string m_note;
    std::vector<std::uint8_t> m_png;
};

} // namespace makepack
