#pragma once

#include "core/ByteArray.h"
#include "core/String.h"

namespace host {
class OptionsDatabase;
}

namespace sprite {

// What a data option's read or write hands to the store: the full key, the bytes to write or
// the array that a read fills, and the domain's database (none before the options are loaded).
struct DataOptionParam {
    lang::String const* key;
    lang::ByteArray& data;
    host::OptionsDatabase* domain;
};

} // namespace sprite
