// The mixer's cost per device buffer with every channel busy, resampling.
#include "host/SoundMixer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A second of stereo noise-like frames at 44100 Hz, looped on each channel.
class LoopSource : public host::SoundSource {
public:
    int pull(int16_t* out, int frames) override {
        for (int i = 0; i < frames; ++i, ++m_next)
            out[2 * i] = out[2 * i + 1] = int16_t((m_next * 7919) & 0x3FFF);
        return frames;
    }
    void rewind() override { m_next = 0; }
    int rate() const override { return 44100; }

private:
    int m_next = 0;
};

void BM_RenderBufferAllChannels(benchmark::State& state) {
    host::SoundMixer mixer(22050, 32);
    for (int i = 0; i < int(state.range(0)); ++i) {
        int channel = mixer.play(-1, std::make_shared<LoopSource>(), nullptr, true, true);
        mixer.setFrequency(channel, 30000 + i * 500);
        mixer.setVolume(channel, 200);
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        mixer.render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_RenderBufferAllChannels)->Arg(1)->Arg(8)->Arg(32);

} // namespace

BENCHMARK_MAIN();
