// Sound data from files and the resource store: samples and streams (libsndfile behind our
// memory reader) and music modules (libxmp), each decoded and played for a while.
#include "host/MusicModule.h"
#include "host/SoundMixer.h"
#include "host/SoundSample.h"
#include "host/SoundStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void playFor(std::shared_ptr<host::SoundSource> source, int frames) {
    host::SoundMixer mixer(22050, 2);
    int channel = mixer.play(-1, std::move(source), nullptr, true, true);
    mixer.setFrequency(channel, 30000);
    std::vector<int16_t> out(size_t(frames) * 2);
    mixer.render(out.data(), frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (auto sample = host::SoundSample::load(data, size))
        playFor(sample->newSource(), 4096);
    if (auto stream = host::SoundStream::open(data, size))
        playFor(stream, 4096);
    if (auto module = host::MusicModule::load(data, size, 22050))
        playFor(module, 4096);
    return 0;
}
