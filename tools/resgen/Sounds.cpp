#include "tools/resgen/Sounds.h"

#include "tools/resgen/Synth.h"

namespace resgen {

namespace {

using namespace synth;

// A light rising blip: the piece leaves the board. Short, since the options panel also plays
// it at every move of the volume knob.
Buffer pickUp() {
    Buffer b = silence(0.09);
    addTone(b, 0, 0.09, 520, 880, 1.0, {0.004, 12, 0.03});
    addTone(b, 0, 0.09, 1040, 1760, 0.2, {0.004, 20, 0.03});
    return b;
}

// A soft wooden tap: the piece is laid down.
Buffer drop() {
    Buffer b = silence(0.16);
    addTone(b, 0, 0.16, 260, 170, 1.0, {0.002, 28, 0.04});
    addNoise(b, 0, 0.03, 1400, 600, 1.2, {0.001, 60, 0.015}, 101);
    return b;
}

// A crisp snap and a bright ring: two pieces lock together.
Buffer join() {
    Buffer b = silence(0.22);
    addNoise(b, 0, 0.012, 3200, 2400, 1.3, {0.0008, 0, 0.008}, 202);
    addTone(b, 0.004, 0.2, 1320, 1320, 0.8, {0.002, 22, 0.05});
    addTone(b, 0.03, 0.19, 1980, 1980, 0.45, {0.002, 26, 0.05});
    return b;
}

// A bell-like rising arpeggio that ends on a held chord: the puzzle is complete.
Buffer completed() {
    Buffer b = silence(1.7);
    double const notes[] = {523.25, 659.25, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i) {
        double start = i * 0.13;
        double length = 1.7 - start;
        double decay = i == 3 ? 2.2 : 3.5;
        addTone(b, start, length, notes[i], notes[i], 0.6, {0.005, decay, 0.25});
        addTone(b, start, length, notes[i] * 2, notes[i] * 2, 0.18, {0.005, decay * 2, 0.25});
        addTone(b, start, length, notes[i] * 3.01, notes[i] * 3.01, 0.07, {0.005, decay * 3, 0.2});
    }
    return b;
}

// A rising whoosh of air: the pieces are pushed away.
Buffer pushAway() {
    Buffer b = silence(0.4);
    addNoise(b, 0, 0.4, 400, 2600, 1.0, {0.12, 2, 0.22}, 606);
    addNoise(b, 0.02, 0.36, 300, 1500, 0.6, {0.1, 3, 0.2}, 607);
    return b;
}

// A short dry tick: a button is pressed.
Buffer click() {
    Buffer b = silence(0.035);
    addTone(b, 0, 0.035, 1800, 1500, 1.0, {0.001, 90, 0.012});
    addNoise(b, 0, 0.01, 4000, 3000, 0.5, {0.0008, 0, 0.006}, 707);
    return b;
}

// A quick falling swish with a tick: the piece turns a quarter.
Buffer turn() {
    Buffer b = silence(0.12);
    addTone(b, 0, 0.12, 950, 620, 0.8, {0.003, 18, 0.04});
    addNoise(b, 0, 0.1, 2600, 1200, 0.9, {0.01, 10, 0.04}, 808);
    return b;
}

} // namespace

std::vector<GameSound> makeGameSounds() {
    auto make = [](char const* file, Buffer const& b) {
        return GameSound{file, toPcm16(b, kSoundPeakDbfs)};
    };
    std::vector<GameSound> sounds;
    sounds.push_back(make("pickup.wav", pickUp()));
    sounds.push_back(make("drop.wav", drop()));
    sounds.push_back(make("join.wav", join()));
    sounds.push_back(make("silence.wav", silence(0.05)));
    sounds.push_back(make("silence.wav", silence(0.05)));
    sounds.push_back(make("completed.wav", completed()));
    sounds.push_back(make("push-away.wav", pushAway()));
    sounds.push_back(make("click.wav", click()));
    sounds.push_back(make("turn.wav", turn()));
    return sounds;
}

} // namespace resgen
