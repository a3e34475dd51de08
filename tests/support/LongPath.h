#pragma once

#include <string>

namespace tess_test {

// A path as long as a path can be on Linux (4096 bytes), with no blank to break a line at.
inline std::string longPath() {
    std::string path = "/home/player";
    while (path.size() < 4096)
        path += "/a-folder-with-a-long-name";
    path.resize(4096);
    return path;
}

} // namespace tess_test
