#pragma once

#include <string>

namespace host {

// The folder of the program's resources: $TESSALOON_RESOURCES when set, else the first
// folder that exists of <folder of the executable>/../share/tessaloon and
// <folder of the executable>/Resources. Any thread.
class ResourcesFolder {
public:
    // The folder's path without a trailing "/" (UTF-8), or "" when there is none.
    static std::string path();
};

} // namespace host
