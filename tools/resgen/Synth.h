#pragma once

#include <cstdint>
#include <vector>

// Small building blocks for the game's sounds: swept tones and filtered noise with smooth
// envelopes, mixed into one buffer, then scaled to a peak level and rounded to 16 bits.
namespace resgen::synth {

constexpr int kRate = 22050;

using Buffer = std::vector<double>;

// A buffer of silence long enough for `seconds`.
Buffer silence(double seconds);

// How a voice rises and falls: a smooth rise over `attack` seconds, an exponential decay of
// `decay` per second (0 holds), and a smooth fall to zero over the last `release` seconds.
struct Envelope {
    double attack = 0.003;
    double decay = 0;
    double release = 0.01;
};

// Adds a sine tone from `start` for `length` seconds whose frequency glides exponentially from
// f0 to f1 Hz, at peak amplitude `level`.
void addTone(Buffer& out, double start, double length, double f0, double f1, double level,
             Envelope const& env);

// Adds noise from `start` for `length` seconds through a band-pass filter whose centre glides
// from f0 to f1 Hz; `seed` fixes the noise.
void addNoise(Buffer& out, double start, double length, double f0, double f1, double level,
              Envelope const& env, std::uint32_t seed);

// Scales the buffer so that its largest sample is at `dbfs` decibels below full scale, and
// rounds it to 16-bit samples. A silent buffer stays silent.
std::vector<std::int16_t> toPcm16(Buffer const& in, double dbfs);

} // namespace resgen::synth
