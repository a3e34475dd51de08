#pragma once

#include "core/ClassDecl.h"
#include "core/String.h"

#include <cstdint>
#include <map>

namespace lang {

class ResourceItem;

// The application's own named resources and numbered strings, kept as files of the resources
// folder: named items are <folder>/named/FILE/<name>, else <folder>/named/FMOD/<name>; the
// numbered strings are the lines "id<TAB>text" of <folder>/strings.txt, in UTF-8, read as
// Windows-1252 (a text that has no Windows-1252 form, or is not UTF-8, reads as ""; when an
// id is given twice the first line counts).
//
// Names come from data files and options: a name that is empty, "." or "..", holds "/" or a
// NUL byte, or is longer than 255 bytes names nothing.
//
// Threads: any thread. The strings file is read once, on first use, under the object's own
// monitor, which guards the string table.
class SystemResources : public Object {
public:
    TESS_CLASS(SystemResources, Object);

    // folder: the resources folder; "" finds nothing.
    explicit SystemResources(String const& folder) : m_folder(folder) {}
    SystemResources(SystemResources const&) = delete;
    SystemResources& operator=(SystemResources const&) = delete;

    // A new item holding a copy of the named resource's bytes (one reference, the caller's),
    // or null.
    ResourceItem* getResource(String const& name) const;
    String getString(unsigned int id);

private:
    void loadStrings();

    String m_folder;
    bool m_stringsLoaded = false;
    std::map<uint32_t, String> m_strings;
};

} // namespace lang
