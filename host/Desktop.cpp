#include "host/Desktop.h"

#include "host/PercentEncoding.h"
#include "host/Process.h"

namespace host {
namespace {

constexpr char kSchema[] = "org.gnome.desktop.background";
constexpr int kSettingsTimeoutMs = 5000;

// A file: URI of an absolute path.
std::string fileUri(std::string const& path) {
    return "file://" + percentEncodedPath(path);
}

// Whether the key exists and may be changed; gsettings fails (or cannot be started) for a
// schema or key it does not know.
enum class Key { kMissing, kLocked, kWritable };
Key keyState(char const* key) {
    std::string output;
    if (!Process::run({"gsettings", "writable", kSchema, key}, output, kSettingsTimeoutMs))
        return Key::kMissing;
    return output.rfind("true", 0) == 0 ? Key::kWritable : Key::kLocked;
}

bool setKey(char const* key, std::string const& value) {
    std::string output;
    return Process::run({"gsettings", "set", kSchema, key, value}, output, kSettingsTimeoutMs);
}

// Whether the key now holds value. Without a running desktop gsettings accepts a value that it
// does not keep, so only reading it back tells.
bool holds(char const* key, std::string const& value) {
    std::string output;
    if (!Process::run({"gsettings", "get", kSchema, key}, output, kSettingsTimeoutMs))
        return false;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    // Printed as a quoted string; the URI is percent-encoded, so it holds no quote to escape.
    return output == "'" + value + "'";
}

} // namespace

bool Desktop::openUrl(std::string const& url) {
    return Process::spawn({"xdg-open", url});
}

Desktop::PictureResult Desktop::setPicture(std::string const& path) {
    if (path.empty() || path[0] != '/')
        return PictureResult::kRefused;
    switch (keyState("picture-uri")) {
    case Key::kMissing:
        return PictureResult::kNoSetting;
    case Key::kLocked:
        return PictureResult::kLocked;
    case Key::kWritable:
        break;
    }
    std::string uri = fileUri(path);
    bool set = setKey("picture-uri", uri) && holds("picture-uri", uri);
    // Newer GNOME shows a second picture under its dark style.
    if (keyState("picture-uri-dark") == Key::kWritable)
        setKey("picture-uri-dark", uri);
    return set ? PictureResult::kSet : PictureResult::kRefused;
}

} // namespace host
