#pragma once

#include "core/String.h"

namespace host {
class OptionsDatabase;
}

namespace sprite {

// What a string option's read or write hands to the store: the full key, the value as a
// length byte and at most 255 bytes (the value to write, or the default that a read
// replaces), and the domain's database (none before the options are loaded).
struct StringOptionParam {
    lang::String const* key;
    unsigned char value[256];
    host::OptionsDatabase* domain;
};

} // namespace sprite
