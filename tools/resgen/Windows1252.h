#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace resgen {

// The game stores its texts in Windows-1252. Converts UTF-8 text to that code page; no value
// when the text is not valid UTF-8 or holds a character that the code page cannot store.
std::optional<std::string> utf8ToWindows1252(std::string_view utf8);

} // namespace resgen
