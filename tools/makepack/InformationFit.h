#pragma once

#include "tools/makepack/PackWriter.h"

#include <string>

namespace makepack {

// Whether a pack's texts fit the gallery's information panel, which shows the puzzle's name,
// the pack's name and the description in the game's own face and width and loses what does
// not fit. Measured with the panel's own text area and the texts that the game sets around
// them (the resource tool's information strings).
class InformationFit {
public:
    // The panel's card is the resource tool's card picture.
    explicit InformationFit(PackContents const& contents);

    // Lines of the text beyond what the panel shows; 0 when it all shows.
    int linesOver() const { return m_linesOver; }
    // Characters of the description to take away for the text to fit (its length when even no
    // description fits).
    int charactersOver() const { return m_charactersOver; }
    // Why the description is refused, or "" when it fits.
    std::string refusal() const;

private:
    // Lines over with the first n bytes of the description.
    int linesOverWith(size_t n) const;

    // The texts as the game shows them (Windows-1252).
    std::string m_name;
    std::string m_packName;
    std::string m_description;
    int m_linesOver = 0;
    int m_charactersOver = 0;
};

} // namespace makepack
