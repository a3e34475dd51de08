/*
 * Answers the portable host questions, either with local rules or by asking host services. Screen
 * questions run on the main thread through CallFromMainTask, with the default already in the
 * buffer that the ask functions fill. Separators prefer the resource store's text over the number
 * format's first character. Addresses are normalised before the desktop opens them. The font name
 * lives in a string made on first use.
 */
#include "core/PlatformIndependent.h"

#include "core/HostThreading.h"
#include "core/RectangleNM.h"
#include "host/Desktop.h"
#include "host/Display.h"
#include "host/NumberFormat.h"
#include "host/Windows1252.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace platform_independent {

unsigned char gMacOSX = 0;
unsigned char gGestalted = 0;

namespace {

constexpr int kDefaultDepth = 32;

// Made on first use: the window layer's statics may ask for the font before this file's
// statics are built.
lang::String& fontName() {
    static lang::String* name = new lang::String("Helvetica"); // lives until exit
    return *name;
}

// Runs on the main thread; out is the caller's Bounds, already holding the default.
void* askBounds(void* out) {
    host::Display::usableBounds(*static_cast<host::Display::Bounds*>(out));
    return out;
}

void* askDepth(void* out) {
    host::Display::depth(*static_cast<int*>(out));
    return out;
}

// The first character of the locale's text in Windows-1252, or `fallback`.
std::string firstCharacter(std::string const& utf8, char const* fallback) {
    // The locale text is converted to Windows-1252; if conversion fails, the fallback is used. If
    // it succeeds with empty text, substr answers "".
    std::string text;
    if (!host::Windows1252::fromUtf8(utf8, text))
        return fallback;
    return text.substr(0, 1);
}

void copySeparator(char const* resourceName, std::string const& hostText, char* out,
                   unsigned long size) {
    // With no room even for the NUL, out is left untouched.
    if (out == nullptr || size == 0)
        return;
    lang::String text = lang::String::getResourceString(lang::String(resourceName));
    // A resource text that is empty counts as absent, so the host's character is used.
    std::string chosen = text.length() > 0 ? std::string(text) : hostText;
    // At most size - 1 bytes are copied, so the NUL always fits; with size 1, out becomes "".
    size_t n = std::min<size_t>(chosen.size(), size - 1);
    std::memcpy(out, chosen.data(), n);
    out[n] = 0;
}

bool hasScheme(std::string const& url, char const* scheme) {
    size_t n = std::strlen(scheme);
    return url.size() > n && strcmpi(url.substr(0, n).c_str(), scheme) == 0;
}

void eraseFirst(std::string& text, char c) {
    size_t at = text.find(c);
    if (at != std::string::npos)
        text.erase(at, 1);
}

} // namespace

char const* PathSeparator() {
    return "/";
}

bool FileExists(char const* path) {
    if (path == nullptr)
        return false;
    // A bare name is answered true without asking the file system.
    if (std::strchr(path, '/') == nullptr)
        return true;
    struct stat st;
    return stat(path, &st) == 0;
}

lang::String FontName() {
    return fontName();
}

void SetFontName(lang::String const& name) {
    fontName() = name;
}

bool FontSmoothing() {
    return true;
}

void GetAvailableScreenSize(util::RectangleNM& r) {
    // These values stand unless askBounds overwrites them on the main thread.
    host::Display::Bounds bounds{0, 0, 1024, 768};
    CallFromMainTask(askBounds, &bounds);
    r.reshape(bounds.x, bounds.y, bounds.width, bounds.height);
}

int ScreenDepth(void*) {
    int depth = kDefaultDepth;
    CallFromMainTask(askDepth, &depth);
    return depth;
}

void GetDecimalSeparator(char* out, unsigned long size) {
    copySeparator("IDS_DECIMAL_SEPARATOR", firstCharacter(host::NumberFormat::decimalPoint(), "."),
                  out, size);
}

void GetThousandsSeparator(char* out, unsigned long size) {
    copySeparator("IDS_THOUSANDS_SEPARATOR",
                  firstCharacter(host::NumberFormat::thousandsSeparator(), ""), out, size);
}

bool IsMacOSX() {
    // The first call records the answer, and later calls only read it.
    if (!gGestalted) {
        gMacOSX = 1;
        gGestalted = 1;
    }
    return gMacOSX != 0;
}

int SetDesktopImage(lang::String& path, int) {
    // An empty path does nothing.
    if (path.length() > 0)
        host::Desktop::setPicture(std::string(path));
    return 0;
}

lang::String NormalizeURL(char const* url) {
    if (url == nullptr)
        return lang::String();
    std::string text = url;
    if (text.find("://") == std::string::npos)
        text.insert(0, "http://");
    // Only the first line feed and the first carriage return are erased here; the loop below drops
    // any further control bytes.
    eraseFirst(text, '\n');
    eraseFirst(text, '\r');
    std::string clean;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            continue;
        // A space or any byte at or above 0x80 rejects the whole address instead of being skipped.
        if (b == ' ' || b >= 0x80)
            return lang::String(); // not an address: dropped, as the host would
        clean += c;
    }
    if (!hasScheme(clean, "http://") && !hasScheme(clean, "https://"))
        return lang::String();
    return lang::String(clean.c_str());
}

void LaunchURL(char const* url, unsigned long) {
    lang::String address = NormalizeURL(url);
    // A refused address comes back empty and nothing is opened.
    if (address.length() > 0)
        host::Desktop::openUrl(std::string(address));
}

} // namespace platform_independent
