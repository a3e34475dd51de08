#include "core/ResourceFile.h"

#include "core/Exception.h"
#include "core/HostUtil.h"
#include "core/ResourceFileHeader.h"
#include "core/ResourceItem.h"
#include "core/SystemResources.h"

#include <cstring>

namespace lang {
namespace {

// The first registered file (one reference); a plain pointer, constant-initialised, so that
// static initialisation order cannot find it unmade.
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
        m_system = new SystemResources(folder);
        return;
    }
    // Without a resources folder the path would start at the root of the file system.
    if (folder.length() == 0)
        throw new Exception(String("Error Opening ") + name + " (no resources folder)");
    if (!staysInFolder(name))
        throw new Exception(String("Error Opening ") + name);
    m_header = new ResourceFileHeader(folder + "/" + name);
}

ResourceFile::~ResourceFile() {
    if (m_header)
        m_header->release();
    if (m_system)
        m_system->release();
    if (m_next)
        m_next->release();
}

void ResourceFile::addResourceFile(ResourceFile* f) {
    ResourceFile* last = this;
    while (last->m_next)
        last = last->m_next;
    f->addRef();
    last->m_next = f;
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
    auto* file = new ResourceFile(name);
    if (g_ResourceFile == nullptr) {
        g_ResourceFile = file;
        return;
    }
    g_ResourceFile->addResourceFile(file);
    file->release();
}

ResourceFile* getResourceFile() {
    return g_ResourceFile;
}

void resetResourceFilesForTesting() {
    ResourceFile* first = g_ResourceFile;
    g_ResourceFile = nullptr;
    if (first)
        first->release();
}

} // namespace lang
