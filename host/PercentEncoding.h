#pragma once

#include <string>

namespace host {

// A path as it stands in a URI: every byte outside the unreserved set and "/" is
// percent-encoded, so that "?", "#", "%" and spaces in a name stay part of it.
std::string percentEncodedPath(std::string const& path);

} // namespace host
