#include "host/Folders.h"

#include "host/BlockingCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

bool hasNul(std::string const& path) {
    return path.find('\0') != std::string::npos;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An environment variable's value when it holds an absolute path; "" otherwise.
std::string absoluteFromEnvironment(char const* name) {
    char const* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return "";
    return withoutTrailingSlash(value);
}

std::string homeFolder() {
    std::string home = absoluteFromEnvironment("HOME");
    if (!home.empty())
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return "";
    return withoutTrailingSlash(found->pw_dir);
}

bool isFolder(std::string const& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folder and the missing folders above it (mode 0755 less the umask).
bool makeFolders(std::string const& path) {
    if (isFolder(path))
        return true;
    size_t const slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && isFolder(path));
}

// Whether the folder at path (not followed if it is a link) is this user's and closed to
// everyone else.
bool isPrivateFolder(std::string const& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0700;
}

std::mutex& fallbackMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& fallbackFolder() {
    static std::string path;
    return path;
}

} // namespace

bool Folders::list(std::string const& path, std::vector<Entry>& out) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    out.clear();
    if (path.empty() || hasNul(path))
        return false;
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return false;
    int const fd = dirfd(folder);
    while (dirent* e = readdir(folder)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // Followed once, by the kernel, which answers ELOOP for a loop of links.
            struct stat st;
            if (fstatat(fd, e->d_name, &st, 0) != 0)
                continue;
            isDir = S_ISDIR(st.st_mode);
        }
        out.push_back(Entry{std::move(name), isDir});
    }
    closedir(folder);
    std::sort(out.begin(), out.end(),
              [](Entry const& a, Entry const& b) { return a.name < b.name; });
    return true;
}

std::string Folders::pictures() {
    TESS_ASSERT_BLOCKING_ALLOWED();
    std::string path = absoluteFromEnvironment("XDG_PICTURES_DIR");
    if (path.empty()) {
        std::string const home = homeFolder();
        if (home.empty())
            return "";
        path = home == "/" ? "/Pictures" : home + "/Pictures";
    }
    return makeFolders(path) ? path : "";
}

std::string Folders::privateTemporary() {
    TESS_ASSERT_BLOCKING_ALLOWED();
    std::string base = absoluteFromEnvironment("TMPDIR");
    if (base.empty() || !isFolder(base))
        base = "/tmp";
    if (base == "/")
        base.clear();
    std::string const path = base + "/tessaloon-" + std::to_string(geteuid());
    // mkdir never follows a link at its last step, and a name that something else took is
    // not used: isPrivateFolder looks at the name itself.
    // The mode is set again after the umask; the sticky temporary folder keeps others from
    // putting anything else in the folder's place meanwhile.
    if (mkdir(path.c_str(), 0700) == 0)
        chmod(path.c_str(), 0700);
    if (isPrivateFolder(path))
        return path;
    std::lock_guard lock(fallbackMutex());
    std::string& fallback = fallbackFolder();
    if (!fallback.empty() && fallback.compare(0, base.size() + 1, base + "/") == 0 &&
        isPrivateFolder(fallback))
        return fallback;
    std::string pattern = path + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chmod(pattern.c_str(), 0700) != 0)
        return "";
    fallback = pattern;
    return fallback;
}

} // namespace host
