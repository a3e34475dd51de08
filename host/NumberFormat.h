#pragma once

#include <string>

namespace host {

// The user's number format, from the C library's numeric locale (LC_ALL, LC_NUMERIC, LANG),
// read without changing the program's own locale. Any thread.
class NumberFormat {
public:
    // UTF-8 texts; "" when the locale has none (the C locale has no thousands separator)
    // or its text cannot be read as UTF-8.
    static std::string decimalPoint();
    static std::string thousandsSeparator();
};

} // namespace host
