#include "core/ResourceFile.h"

#include "core/Exception.h"
#include "core/HostUtil.h"
#include "core/ResourceFileHeader.h"
#include "core/ResourceItem.h"
#include "core/SystemResources.h"

#include <cstring>

namespace lang {
namespace {

// The first registered file (one reference). A plain pointer, not a Ref: constant-initialised,
// so that static initialisation order cannot find it unmade, and not released at exit.
ResourceFile* g_ResourceFile = nullptr;

// An archive name stays inside the resources folder: not empty, no NUL byte, no leading "/"
// and no ".." part.
bool staysInFolder(String const& name) {
    char const* text = name;
    if (name.length() == 0 || std::strlen(text) != size_t(name.length()) || text[0] == '/')
        return false;
    for (char const* part = text;;) {
        char const* end = std::strchr(part, '/');
        size_t length = end ? size_t(end - part) : std::strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (end == nullptr)
            return true;
        part = end + 1;
    }
}

String resourcesFolder() {
    char path[4096];
    return String(GetResourcesPath(path, sizeof path, kCFURLPOSIXPathStyle));
}

} // namespace

ResourceFile::ResourceFile(String const& name) {
    String folder = resourcesFolder();
    m_mode = (name.endsWith(".dll") || name.endsWith(".DLL")) ? 0 : 1;
    if (m_mode == 0) {
        m_system = adoptRef(new SystemResources(folder));
        return;
    }
    // Without a resources folder the path would start at the root of the file system.
    if (folder.length() == 0)
        throw new Exception(String("Error Opening ") + name + " (no resources folder)");
    if (!staysInFolder(name))
        throw new Exception(String("Error Opening ") + name);
    m_header = adoptRef(new ResourceFileHeader(folder + "/" + name));
}

ResourceFile::~ResourceFile() = default;

void ResourceFile::addResourceFile(ResourceFile* f) {
    ResourceFile* last = this;
    while (last->m_next)
        last = last->m_next;
    last->m_next = retainRef(f);
}

String ResourceFile::getString(unsigned int id) {
    if (m_mode == 0)
        return m_system->getString(id);
    return m_header ? m_header->getString(int(id)) : String();
}

ResourceItem* ResourceFile::getResource(String const& name, unsigned char shared) {
    if (m_header)
        return m_header->getResource(name, shared);
    if (m_system)
        if (ResourceItem* item = m_system->getResource(name))
            return item;
    return m_next ? m_next->getResource(name, shared) : nullptr;
}

void setResourceDLL(String const& name) {
    auto file = adoptRef(new ResourceFile(name));
    if (g_ResourceFile == nullptr) {
        g_ResourceFile = file.detach();
        return;
    }
    g_ResourceFile->addResourceFile(file);
}

ResourceFile* getResourceFile() {
    return g_ResourceFile;
}

void resetResourceFilesForTesting() {
    auto first = adoptRef(g_ResourceFile); // released once the store is gone
    g_ResourceFile = nullptr;
}

} // namespace lang
