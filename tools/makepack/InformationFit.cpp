/*
 * Measures whether a pack's name, pack name and description fit the gallery's information panel.
 * It lays them out with the game's own InfoDialog text builder and line measure at the card width.
 * The constructor measures the whole description once; when it runs over, a binary search finds
 * the longest prefix that fits and so the characters to remove. refusal turns those numbers into a
 * message. The labels are read once from the resource tool's numbered strings and shared by every
 * measurement.
 */
#include "tools/makepack/InformationFit.h"

#include "core/String.h"
#include "game/InfoDialog.h"
#include "tools/makepack/Windows1252Text.h"
#include "tools/resgen/Layout.h"
#include "tools/resgen/StringsFile.h"

namespace makepack {

namespace {

// The labels that the game reads from its strings file, as the resource tool writes them.
jigsaw::InfoDialog::Labels const& labels() {
    // Built on first use and kept; an id absent from the list gives an empty label.
    static jigsaw::InfoDialog::Labels const stored = [] {
        auto string = [](int id) {
            for (resgen::NumberedString const& s : resgen::numberedStrings())
                if (s.id == id)
                    return lang::String(toWindows1252(s.text, "a label").c_str());
            return lang::String();
        };
        return jigsaw::InfoDialog::Labels{string(101), string(102), string(103), string(104)};
    }();
    return stored;
}

lang::String text(std::string const& bytes) {
    return lang::String(bytes.data(), 0, int(bytes.size()));
}

} // namespace

InformationFit::InformationFit(PackContents const& contents)
    : m_name(contents.name), m_packName(contents.hasPackName ? contents.packName : contents.packID),
      m_description(contents.description) {
    size_t const whole = m_description.size();
    m_linesOver = linesOverWith(whole);
    if (m_linesOver == 0)
        return;
    // The longest beginning of the description that fits: fitting only shrinks as it grows.
    size_t fits = 0, over = whole;
    // If even an empty description runs over, no prefix can fit, so the whole length is reported.
    if (linesOverWith(0) > 0) {
        m_charactersOver = int(whole);
        return;
    }
    // Invariant: the prefix of length fits has no lines over and that of length over has some. For
    // example, with whole 10 the search tries 5, then 2 or 7, and stops when the two are one
    // apart.
    while (over - fits > 1) {
        size_t const middle = fits + (over - fits) / 2;
        (linesOverWith(middle) == 0 ? fits : over) = middle;
    }
    m_charactersOver = int(whole - fits);
}

int InformationFit::linesOverWith(size_t n) const {
    return jigsaw::InfoDialog::linesOver(
        jigsaw::InfoDialog::informationText(labels(), text(m_name), text(m_packName),
                                            text(m_description.substr(0, n))),
        resgen::layout::kCardW);
}

std::string InformationFit::refusal() const {
    if (m_linesOver == 0)
        return "";
    std::string const lines = std::to_string(m_linesOver) + (m_linesOver == 1 ? " line" : " lines");
    // This is the constructor's case where even an empty description ran over.
    if (size_t(m_charactersOver) == m_description.size() && linesOverWith(0) > 0)
        return "the name and the pack name fill the information panel and leave no room for the "
               "description: shorten them";
    return "the description does not fit the information panel, which cuts it off: it runs " +
           lines + " over; shorten it by " + std::to_string(m_charactersOver) +
           (m_charactersOver == 1 ? " character" : " characters") + " or more";
}

} // namespace makepack
