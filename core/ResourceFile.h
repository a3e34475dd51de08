#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "core/String.h"

namespace lang {

class ResourceFileHeader;
class ResourceItem;
class SystemResources;

// One file of the resource store's chain: the application's own named resources and numbered
// strings (system-resource mode, a name ending ".dll" or ".DLL") or a resource archive in the
// resources folder (plain, or zlib-packed when the name ends ".zin").
//
// Ownership: a file holds its header (or its system resources) and one reference to the next
// file of the chain.
// Threads: the chain is built at start-up, before other threads run, and only read afterwards;
// lookups may come from any thread (the header and the system resources lock themselves).
class ResourceFile : public Object {
public:
    TESS_CLASS(ResourceFile, Object);

    // Opens the archive `name` of the resources folder at once; throws a lang::Exception
    // ("Error Opening " and the path) when it cannot, when there is no resources folder or
    // when the name would leave it (empty, a NUL byte, a leading "/" or a ".." part), and
    // "Corrupt resource archive " and the path when it breaks the archive layout.
    explicit ResourceFile(String const& name);
    ResourceFile(ResourceFile const&) = delete;
    ResourceFile& operator=(ResourceFile const&) = delete;
    ~ResourceFile() override;

    // Appends f at the end of the chain, adding a reference to it.
    void addResourceFile(ResourceFile* f);
    // The numbered string of this file only (the chain is not followed); "" when none.
    String getString(unsigned int id);
    // The item `name` with one reference for the caller, or null. An archive's answer is
    // final; when the system resources lack the name, the next file of the chain is asked.
    // shared: see ResourceFileHeader::getResource (the system resources ignore it).
    ResourceItem* getResource(String const& name, unsigned char shared);

    bool isSystemResources() const { return m_mode == 0; }
    ResourceFile* next() const { return m_next; }

private:
    unsigned char m_mode;
    // Destroyed bottom to top: the header or system resources first, then the rest of the chain.
    Ref<ResourceFile> m_next;
    Ref<SystemResources> m_system;
    Ref<ResourceFileHeader> m_header;
};

// Registers a file of the resource store: the first becomes the store (getResourceFile), later
// ones are appended to its chain. Throws as ResourceFile's constructor does. Called at
// start-up, before other threads run.
void setResourceDLL(String const& name);
// The first registered file, or null.
ResourceFile* getResourceFile();
// Releases the whole chain, so that a test can register another.
void resetResourceFilesForTesting();

} // namespace lang
