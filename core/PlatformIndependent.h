#pragma once

// Host services that the program reaches through portable names: files, the interface font,
// the screen, the number separators, the host test, the browser and the desktop picture.

#include "core/String.h"

namespace util {
class RectangleNM;
}

namespace platform_independent {

// The cached answer of IsMacOSX and whether it has been asked. Set once, read afterwards.
extern unsigned char gMacOSX;
extern unsigned char gGestalted;

char const* PathSeparator();
// True for a bare name without "/" (whether or not such a file exists); otherwise whether the
// file system has an object at that path.
bool FileExists(char const* path);

// The interface font of the window layer: "Helvetica" until set. Set once at start-up (by the
// options store), read afterwards.
lang::String FontName();
void SetFontName(lang::String const& name);
// Whether text is drawn anti-aliased: always, on this host.
bool FontSmoothing();

// The main screen's area available for windows (1024 x 768 at 0, 0 when there is no screen).
// Any thread: the question goes to the main thread.
void GetAvailableScreenSize(util::RectangleNM& r);
// Bits per pixel of the main screen (32 when there is none); every window shows there, so the
// window plays no part. Any thread, as above.
int ScreenDepth(void* window);

// The decimal and thousands separators: the resource text "IDS_DECIMAL_SEPARATOR" or
// "IDS_THOUSANDS_SEPARATOR" when the store has it, else the first character of the user's
// number format (Windows-1252). At most size - 1 bytes and a NUL.
void GetDecimalSeparator(char* out, unsigned long size);
void GetThousandsSeparator(char* out, unsigned long size);

// Whether the host is recent enough for the program: this one always is.
bool IsMacOSX();

// Makes the image file at path the desktop picture where the desktop has such a setting;
// nothing happens elsewhere or on failure. Answers 0.
int SetDesktopImage(lang::String& path, int);

// The address that LaunchURL opens, or "" when it opens nothing: "http://" goes in front of an
// address without "://"; the first line feed, then the first carriage return and then every
// other control byte are dropped; only http and https addresses of printable ASCII remain.
lang::String NormalizeURL(char const* url);
// Opens the normalised address in the user's browser; an address that is refused is dropped
// silently. The second argument plays no part.
void LaunchURL(char const* url, unsigned long);

} // namespace platform_independent
