#pragma once

#include <string>

namespace host {

// The user's desktop: the browser and the desktop picture. Texts are UTF-8.
//
// Threads: any thread; both start other programs (host::Process) and do not wait for the
// browser.
class Desktop {
public:
    // Hands url to the desktop's opener (xdg-open). Answers whether it could be started.
    static bool openUrl(std::string const& url);
    // Makes the image at the absolute path the desktop picture where the desktop has such a
    // setting (GNOME's background keys); does nothing elsewhere. Answers whether it was set.
    static bool setPicture(std::string const& path);
};

} // namespace host
