#include "game/GalleryScanner.h"

#include "core/Exception.h"
#include "core/HostUtil.h"
#include "core/StringArray.h"
#include "game/CategoryTabs.h"
#include "game/JigInfo.h"
#include "game/ThumbnailSprite.h"
#include "host/Folders.h"
#include "sprite/User.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace jigsaw {

namespace {

constexpr int kMaxCategories = CategoryTabs::kMaxCategories;

// Why the file at path is no pack that can be listed: what its header's reader found, or else
// what the failed read threw.
std::string whyNotAPack(lang::String const& path, lang::Exception& thrown) {
    jighandler::JigInfo header;
    try {
        if (!header.ReadInfo(path))
            return header.problem;
    } catch (lang::Exception* e) {
        std::string why(static_cast<char const*>(e->getMessage()));
        e->release();
        return why;
    }
    return static_cast<char const*>(thrown.getMessage());
}

} // namespace

GalleryScanner::GalleryScanner(lang::String const& baseFolder, lang::StringArray& strings,
                               sprite::User* options)
    : folder(puzzlesFolderOf(baseFolder, strings)), user(lang::retainRef(options)) {
    scanForCategories();
}

std::string GalleryScanner::puzzlesFolderOf(lang::String const& baseFolder,
                                            lang::StringArray& strings) {
    if (strings.length() <= 9 || !strings.at(9))
        return "";
    std::string const name(static_cast<char const*>(*strings.at(9)));
    // A name that climbs out or reaches into other folders names no puzzles folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return "";
    std::string folder(static_cast<char const*>(baseFolder));
    if (folder.empty())
        return name;
    // The resources folder may come as "<program's folder>/../share/...": the paths that the
    // log shows are the plain ones.
    folder = std::filesystem::path(folder + '/' + name).lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void GalleryScanner::scanForCategories() {
    names.clear();
    std::vector<host::Folders::Entry> entries;
    if (!folder.empty())
        host::Folders::list(folder, entries);
    for (auto const& e : entries)
        if (FolderFilter(e.name, e.isFolder))
            names.emplace_back(e.name.c_str());
    if (names.empty())
        MessageBox(nullptr, "No puzzles installed", "Tessaloon", MB_OK);
    // The listing is in byte order, so names equal but for letter case keep that order.
    std::stable_sort(names.begin(), names.end(), [](lang::String const& a, lang::String const& b) {
        return a.compareTo(b) < 0;
    });
    // The layout has a tab for each of the first folders in tab order; the player is told
    // which ones have none rather than finding them missing.
    if (int(names.size()) > kMaxCategories) {
        std::string left;
        for (size_t i = kMaxCategories; i < names.size(); ++i)
            left +=
                std::string(i > kMaxCategories ? ", " : "") + static_cast<char const*>(names[i]);
        std::fprintf(stderr,
                     "Tessaloon: the gallery has tabs for %d categories; these folders are left "
                     "out: %s\n",
                     kMaxCategories, left.c_str());
        names.erase(names.begin() + kMaxCategories, names.end());
    }
}

GalleryScanner::CategoryScan GalleryScanner::scanCategory(int index,
                                                          std::function<bool()> const& goOn) const {
    CategoryScan scan;
    int const count = int(names.size());
    if (count == 0)
        return scan;
    scan.index = index < 0 || index >= count ? 0 : index;
    lang::String const& name = names[size_t(scan.index)];
    scan.path = lang::String((folder + "/").c_str()) + name;
    std::vector<host::Folders::Entry> entries;
    if (!folder.empty())
        host::Folders::list(static_cast<char const*>(scan.path), entries);
    for (auto const& e : entries) {
        if (PictureFilter(e.name, e.isFolder))
            scan.fileNames.emplace_back(e.name.c_str());
        else if (e.isFolder && isValidPictureFile(lang::String(e.name.c_str())))
            reportSkipped(scan.path, e.name.c_str(), "it is a folder, not a pack");
    }
    for (auto const& file : scan.fileNames) {
        if (goOn && !goOn()) {
            scan.cut = true;
            break;
        }
        try {
            scan.thumbnails.push_back(
                lang::adoptRef(new ThumbnailSprite(scan.path, name, file, user.get(), &checksums)));
        } catch (lang::Exception* e) {
            // One pack that does not read leaves the others listed.
            std::string const why = whyNotAPack(scan.path + "/" + file, *e);
            e->release();
            reportSkipped(scan.path, file, why);
        }
    }
    return scan;
}

void GalleryScanner::reportSkipped(lang::String const& folderPath, lang::String const& file,
                                   std::string const& why) const {
    std::string const path =
        std::string(static_cast<char const*>(folderPath)) + "/" + static_cast<char const*>(file);
    std::lock_guard hold(reportLock);
    if (!reported.insert(path).second)
        return;
    std::fprintf(stderr, "Tessaloon: puzzle %s skipped: %s\n", path.c_str(), why.c_str());
}

bool GalleryScanner::isValidPictureFile(lang::String const& name) {
    int const n = name.length();
    return n >= 4 && lang::String(name, n - 4, n).equalsIgnoreCase(".jig");
}

bool GalleryScanner::FolderFilter(std::string const& name, bool isFolder) {
    return isFolder && name != "." && name != "..";
}

bool GalleryScanner::PictureFilter(std::string const& name, bool isFolder) {
    return !isFolder && isValidPictureFile(lang::String(name.c_str()));
}

} // namespace jigsaw
