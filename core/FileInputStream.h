#pragma once

#include "core/ClassDecl.h"
#include "core/InputStream.h"
#include "core/String.h"

#include <cstdio>

namespace io {

// Bytes of a file, read through the C library. Only a regular file opens, without waiting (a
// pipe, a device or a folder of that name is refused like a missing file), and reading stops at
// the size it had when it was opened. Opening failures throw a lang::Exception
// "Error Opening <path>"; a read error throws "File error".
class FileInputStream : public InputStream {
public:
    TESS_CLASS(FileInputStream, InputStream);

    explicit FileInputStream(char const* path);
    explicit FileInputStream(lang::String const& path);
    // The file `name` inside `folder` (the current folder when empty). The name comes from data
    // files and options, so it must stay inside the folder: an empty name, a NUL byte, a leading
    // "/" or a ".." part are refused like a missing file.
    FileInputStream(lang::String const& name, lang::String const& folder);
    FileInputStream(FileInputStream const&) = delete;
    FileInputStream& operator=(FileInputStream const&) = delete;
    ~FileInputStream() override;

    // -1 at the end of the file and after close.
    int read() override;
    // 0 at the end of the file and after close.
    int read(unsigned char* buf, int off, int len) override;
    // Moves by n (either way), staying within the file; answers the distance moved.
    long skip(long n) override;
    long setPos(long pos) override;
    void reset() override;
    // Closes the file once; later reads answer -1 or 0.
    void close() override;
    // The file's size when it was opened: no read goes past it.
    long long size() const { return m_size; }

private:
    void open(char const* path);
    // Moves by amount from here, or to byte amount, staying within the file; answers the new
    // position minus the old one.
    long moveTo(bool fromHere, long amount);
    // Bytes between the position and the size at open.
    long long left() const;

    std::FILE* m_file = nullptr;
    long long m_size = 0; // at open
};

} // namespace io
