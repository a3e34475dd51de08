/*
 * Decides whether a pack gets a category tab image and prepares its PNG bytes. The constructor
 * places the file in the pack's folder and takes the title from the option or from the folder's
 * name. It validates that title and renders it. write then creates the file only if nothing has
 * taken the name by then.
 */
#include "tools/makepack/CategoryTabFile.h"

#include "tools/common/CategoryTab.h"
#include "tools/common/OutputFile.h"
#include "tools/makepack/Windows1252Text.h"

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace makepack {

namespace {

namespace fs = std::filesystem;

// Anything at all under that name, a dangling link included.
bool taken(fs::path const& path) {
    // lstat does not follow links, so a dangling link still counts as taken.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void checkTitle(std::string const& title, std::string const& what) {
    if (title.empty())
        throw std::runtime_error(what + " is empty");
    // toWindows1252 is called only for its check; its result is discarded.
    toWindows1252(title, what);
    for (unsigned char c : title)
        if (c < 0x20 || c == 0x7F)
            throw std::runtime_error(what + " holds a control character");
}

} // namespace

CategoryTabFile::CategoryTabFile(std::string const& packPath,
                                 std::optional<std::string> const& title) {
    // The pack file is resolved to an absolute, normalised path, and the folder that contains it
    // becomes the tab's folder.
    fs::path const folder = fs::absolute(fs::path(packPath)).lexically_normal().parent_path();
    // The folder counts as a category when its parent folder is named kPuzzlesFolder.
    bool const category = folder.parent_path().filename() == kPuzzlesFolder;
    // Without an explicit title or a category folder no tab is wanted, and m_path stays empty.
    if (!title && !category)
        return;
    fs::path const tab = folder / kFileName;
    m_path = tab.string();
    // An existing tab is never replaced. A note is left only when a title was given, since that
    // title is then ignored.
    if (taken(tab)) {
        if (title)
            m_note = m_path + " exists and is kept; remove it to have a tab made for the title";
        return;
    }
    if (title) {
        checkTitle(*title, "the category title");
        m_title = *title;
    } else {
        // Without a title, the folder's name becomes the title and must pass the same checks.
        m_title = folder.filename().string();
        checkTitle(m_title, "the folder name \"" + m_title +
                                "\" as the category's title (give one with --category-title)");
    }
    m_png = tools::CategoryTab::png(m_title);
    m_wanted = true;
}

bool CategoryTabFile::write() const {
    if (!m_wanted)
        return false;
    tools::OutputFile output(m_path, {});
    output.write(m_png);
    // commitNew refuses to replace anything that appeared after the constructor checked, and
    // answers false in that case.
    return output.commitNew();
}

} // namespace makepack
