// Reads any bytes as a game data file into the four lists. No list may grow past the
// limit, a list's entries are null or strings, and everything read is released again.
#include "core/ByteArrayInputStream.h"
#include "core/Exception.h"
#include "core/IntArray.h"
#include "core/StringArray.h"
#include "core/TRelease.h"
#include "sprite/DataFileReader.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

void releaseEntries(lang::StringArray& list) {
    if (list.length() > sprite::DataFileReader::kMaxListEntries)
        __builtin_trap();
    for (int i = 0; i < list.length(); ++i)
        if (lang::String* s = list.at(i))
            s->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > INT_MAX)
        return 0;
    io::ByteArrayInputStream in(data, int(size));
    lang::StringArray images, sounds, strings;
    lang::IntArray ints;
    try {
        sprite::DataFileReader::readLists(&in, images, sounds, ints, strings);
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
    }
    if (ints.length() > sprite::DataFileReader::kMaxListEntries)
        __builtin_trap();
    releaseEntries(images);
    releaseEntries(sounds);
    releaseEntries(strings);
    return 0;
}
