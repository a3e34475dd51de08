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
    // What became of a request to set the desktop picture.
    enum class PictureResult {
        kSet,       // the desktop's background setting reads back the picture
        kNoSetting, // no background setting to change (no gsettings, or no GNOME background)
        kLocked,    // the setting exists but may not be changed (locked by the system)
        kRefused,   // the setting did not take or keep the value, or the path was not absolute
    };
    // Makes the image at the absolute path the desktop picture where the desktop has such a
    // setting (GNOME's background keys); does nothing elsewhere.
    static PictureResult setPicture(std::string const& path);
};

} // namespace host
