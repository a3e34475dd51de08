#pragma once

#include "tools/resarchive/ArchiveWriter.h"

#include <string>

// Reads a strings file into an archive: one "id<TAB>text" line per string, UTF-8, converted
// to Windows-1252. Empty lines are skipped; CR LF line ends and a leading byte-order mark are
// accepted. Throws ArchiveWriter::Error naming the line for anything else (an id that is not
// a decimal number below 2^32, a missing tab, text that is not UTF-8 or has no
// Windows-1252 form, or a text the archive cannot store).
class StringsFile {
public:
    static void read(std::string const& contents, ArchiveWriter& archive);
};
