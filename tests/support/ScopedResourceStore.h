#pragma once

#include "core/ResourceFile.h"
#include "tests/support/ScopedEnv.h"

#include <string>

// Points the resources folder at `folder` for the scope, with the resource store empty when the
// scope starts and when it ends.
class ScopedResourceStore {
public:
    explicit ScopedResourceStore(std::string const& folder)
        : m_folder("TESSALOON_RESOURCES", folder.c_str()) {
        lang::resetResourceFilesForTesting();
    }
    ~ScopedResourceStore() { lang::resetResourceFilesForTesting(); }
    ScopedResourceStore(ScopedResourceStore const&) = delete;
    ScopedResourceStore& operator=(ScopedResourceStore const&) = delete;

private:
    ScopedEnv m_folder;
};
