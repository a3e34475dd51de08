/*
 * Percent-encodes a path one byte at a time. Unreserved characters and "/" pass through unchanged,
 * and every other byte becomes "%" followed by two upper-case hex digits, so a space becomes
 * "%20".
 */
#include "host/PercentEncoding.h"

namespace host {

std::string percentEncodedPath(std::string const& path) {
    static char const hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace host
