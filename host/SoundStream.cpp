/*
 * Plays a sound straight from a decoder. It owns one SoundFile, forwards pull and rewind to it,
 * and reads the file's rate once at construction. open answers null when the path or bytes do not
 * open as a sound.
 */
#include "host/SoundStream.h"

#include "host/SoundFile.h"

#include <vector>

namespace host {

SoundStream::SoundStream(std::unique_ptr<SoundFile> file)
    : m_file(std::move(file)), m_rate(m_file->rate()) {}

SoundStream::~SoundStream() = default;

std::shared_ptr<SoundStream> SoundStream::open(char const* path) {
    std::unique_ptr<SoundFile> file = SoundFile::open(path);
    if (!file)
        return nullptr;
    return std::shared_ptr<SoundStream>(new SoundStream(std::move(file)));
}

std::shared_ptr<SoundStream> SoundStream::open(unsigned char const* data, size_t length) {
    if (data == nullptr || length == 0)
        return nullptr;
    // The bytes are copied into a vector, so the caller's buffer need not outlive this call.
    std::unique_ptr<SoundFile> file =
        SoundFile::open(std::vector<unsigned char>(data, data + length));
    if (!file)
        return nullptr;
    return std::shared_ptr<SoundStream>(new SoundStream(std::move(file)));
}

int SoundStream::pull(int16_t* out, int frames) {
    return m_file->read(out, frames);
}

void SoundStream::rewind() {
    m_file->rewind();
}

} // namespace host
