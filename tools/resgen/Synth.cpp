/*
 * Builds sounds as buffers of double samples at kRate. silence sizes a buffer, and addTone and
 * addNoise mix voices into it, growing it when a voice runs past its end. toPcm16 then scales the
 * finished mix once. Both voices shape their level with gain, and the noise comes from a seeded
 * generator rather than a random one.
 */
#include "tools/resgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace resgen::synth {

namespace {

std::size_t samplesFor(double seconds) {
    // lround rounds halves away from zero: 0.09 s is 1984.5 samples and becomes 1985.
    return std::size_t(std::lround(seconds * kRate));
}

// The envelope's gain at time t (seconds) of a voice `length` seconds long.
double gain(Envelope const& env, double t, double length) {
    double g = std::exp(-env.decay * t);
    if (env.attack > 0 && t < env.attack)
        g *= 0.5 - 0.5 * std::cos(M_PI * t / env.attack);
    double left = length - t;
    if (env.release > 0 && left < env.release)
        g *= 0.5 - 0.5 * std::cos(M_PI * std::max(0.0, left) / env.release);
    return g;
}

// xorshift32: a fixed, portable noise source.
struct Noise {
    std::uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
};

} // namespace

Buffer silence(double seconds) {
    return Buffer(samplesFor(seconds), 0.0);
}

void addTone(Buffer& out, double start, double length, double f0, double f1, double level,
             Envelope const& env) {
    std::size_t first = samplesFor(start), count = samplesFor(length);
    if (out.size() < first + count)
        out.resize(first + count, 0.0);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        // An exponential glide: halfway through a sweep from 520 to 880 Hz the frequency is
        // sqrt(520 x 880), about 676 Hz.
        double f = f0 * std::pow(f1 / f0, t / length);
        out[first + i] += level * gain(env, t, length) * std::sin(phase);
        phase += 2 * M_PI * f / kRate;
    }
}

void addNoise(Buffer& out, double start, double length, double f0, double f1, double level,
              Envelope const& env, std::uint32_t seed) {
    std::size_t first = samplesFor(start), count = samplesFor(length);
    if (out.size() < first + count)
        out.resize(first + count, 0.0);
    // A zero state would stay zero under xorshift, so a seed of 0 is replaced by 1.
    Noise noise{seed ? seed : 1u};
    // A state-variable filter; its band-pass output follows the gliding centre frequency.
    double low = 0, band = 0;
    constexpr double kDamping = 0.6;
    for (std::size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        double fc = f0 * std::pow(f1 / f0, t / length);
        // Capping fc at kRate / 6 keeps the filter coefficient at most 2 sin(pi / 6) = 1.
        double f = 2 * std::sin(M_PI * std::min(fc, kRate / 6.0) / kRate);
        double high = noise.next() - low - kDamping * band;
        band += f * high;
        low += f * band;
        out[first + i] += level * gain(env, t, length) * band;
    }
}

std::vector<std::int16_t> toPcm16(Buffer const& in, double dbfs) {
    double peak = 0;
    for (double v : in)
        peak = std::max(peak, std::fabs(v));
    // At -3 dBFS the target peak is about 0.708, so a mix peaking at 2.0 is scaled by about 0.354.
    double scale = peak > 0 ? std::pow(10.0, dbfs / 20.0) / peak : 0;
    std::vector<std::int16_t> out(in.size());
    std::transform(in.begin(), in.end(), out.begin(), [scale](double v) {
        return std::int16_t(std::lround(std::clamp(v * scale, -1.0, 1.0) * 32767.0));
    });
    return out;
}

} // namespace resgen::synth
