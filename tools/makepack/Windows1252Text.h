#pragma once

#include <string>

namespace makepack {

// UTF-8 text (as typed on the command line) to the Windows-1252 bytes that the game's texts
// are. Throws std::runtime_error, naming `what` (such as "the display name"), for text that is
// not UTF-8 or holds a character that Windows-1252 cannot store.
std::string toWindows1252(std::string const& utf8, std::string const& what);

} // namespace makepack
