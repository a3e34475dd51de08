// Resource archives, plain and packed: the header's checks, the string table walk and item
// loads, on any bytes.
#include "core/Exception.h"
#include "core/ResourceFileHeader.h"
#include "core/ResourceItem.h"
#include "core/TRelease.h"

#include <cstddef>
#include <cstdint>

namespace {

// The names and ids of the seed archives, so that mutations of them reach the item loads.
char const* const kNames[] = {"datfile", "logo", "IDS_DECIMAL_SEPARATOR", "empty", "a"};
int const kIds[] = {0, 1, 5, 101, 1002, 50000, -1};

void exercise(lang::ResourceFileHeader& header) {
    for (int id : kIds)
        header.getString(id);
    for (unsigned char shared : {0, 1})
        for (char const* name : kNames) {
            lang::TRelease<lang::ResourceItem> item(header.getResource(lang::String(name), shared));
            if (item && item->getSize() > 0)
                (void)item->getData()[item->getSize() - 1];
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    for (bool packed : {false, true}) {
        try {
            lang::TRelease<lang::ResourceFileHeader> header(
                new lang::ResourceFileHeader(data, int(size), packed, lang::String("fuzz")));
            exercise(*header);
        } catch (lang::Exception* e) {
            e->release();
        }
    }
    return 0;
}
