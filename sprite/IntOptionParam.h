#pragma once

#include "core/String.h"

namespace host {
class OptionsDatabase;
}

namespace sprite {

// What an integer option's read or write hands to the store: the full key, the value to write
// or the default that a read replaces, and the domain's database (none before the options are
// loaded: reads then keep the default and writes store nothing).
struct IntOptionParam {
    lang::String const* key;
    int value;
    host::OptionsDatabase* domain;
};

} // namespace sprite
