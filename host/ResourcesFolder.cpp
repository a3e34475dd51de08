/*
 * Finds the resources folder. A non-empty TESSALOON_RESOURCES is taken as it is, without checking
 * that it exists. Otherwise the executable's folder is read from /proc/self/exe, and the
 * candidates beneath it are tried in turn.
 */
#include "host/ResourcesFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

bool isFolder(std::string const& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executableFolder() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink does not end the text with a nul, and a result that fills the whole buffer may be
    // cut short, so it is refused.
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return "";
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string ResourcesFolder::path() {
    char const* chosen = std::getenv("TESSALOON_RESOURCES");
    if (chosen != nullptr && chosen[0] != 0)
        return withoutTrailingSlash(chosen);
    std::string folder = executableFolder();
    if (folder.empty())
        return "";
    for (char const* relative : {"/../share/tessaloon", "/Resources"})
        if (isFolder(folder + relative))
            return folder + relative;
    return "";
}

} // namespace host
