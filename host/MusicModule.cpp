#include "host/MusicModule.h"

#include "host/BlockingCheck.h"
#include "host/RegularFile.h"

#include <xmp.h>

#include <vector>

namespace host {
namespace {

bool startPlayer(xmp_context context, int rate) {
    if (xmp_start_player(context, rate, 0) != 0)
        return false;
    xmp_play_buffer(context, nullptr, 0, 0); // forget what an earlier pass left buffered
    return true;
}

} // namespace

std::shared_ptr<MusicModule> MusicModule::load(char const* path, int rate) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    if (path == nullptr || *path == 0)
        return nullptr;
    // Read here rather than by libxmp, so that every module goes through the one memory path.
    std::vector<unsigned char> bytes;
    if (!RegularFile::readAll(path, bytes, kMaxFileBytes))
        return nullptr;
    return load(bytes.data(), bytes.size(), rate);
}

std::shared_ptr<MusicModule> MusicModule::load(unsigned char const* data, size_t length, int rate) {
    if (data == nullptr || length == 0 || length > kMaxFileBytes)
        return nullptr;
    xmp_context context = xmp_create_context();
    if (context == nullptr)
        return nullptr;
    if (xmp_load_module_from_memory(context, data, long(length)) != 0) {
        xmp_free_context(context);
        return nullptr;
    }
    if (!startPlayer(context, rate)) {
        xmp_release_module(context);
        xmp_free_context(context);
        return nullptr;
    }
    return std::shared_ptr<MusicModule>(new MusicModule(context, rate));
}

MusicModule::~MusicModule() {
    xmp_context context = static_cast<xmp_context>(m_context);
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
}

int MusicModule::pull(int16_t* out, int frames) {
    if (m_ended || frames <= 0)
        return 0;
    // One pass: past the song's end (or its jump back) the player answers -XMP_END.
    if (xmp_play_buffer(static_cast<xmp_context>(m_context), out, frames * 4, 1) != 0) {
        m_ended = true;
        return 0;
    }
    return frames;
}

void MusicModule::rewind() {
    xmp_context context = static_cast<xmp_context>(m_context);
    xmp_end_player(context);
    m_ended = !startPlayer(context, m_rate);
}

} // namespace host
