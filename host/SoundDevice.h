#pragma once

#include "host/SoundMixer.h"

namespace host {

// The process's sound output: one mixer, and the SDL audio device that plays it.
//
// Threads: start, startWithoutDevice and close are made by one thread at a time (the main
// thread, at start-up and shut-down); isStarted and mixer may be asked on any thread. The
// device's own thread only renders the mixer.
class SoundDevice {
public:
    // Opens the audio device (interleaved stereo 16-bit at `rate`) and a mixer of `channels`
    // channels, and answers whether sound plays. bufferMs sets the device's buffer length
    // (-1: its usual length). alternativeOutput first tries the audio drivers that come after
    // the one SDL would choose, in SDL's order, and falls back to that one when none opens.
    // Answers true at once when already started. No device means false, never a wait.
    static bool start(int rate, int channels, int bufferMs, bool alternativeOutput);
    // The mixer alone, with nothing rendering it: tests render it by hand.
    static bool startWithoutDevice(int rate, int channels);
    // Closes the device and stops every sound.
    static void close();
    static bool isStarted();
    // Lives until the process ends, started or not.
    static SoundMixer& mixer();
    // The device's buffer, in frames, for a buffer length in milliseconds (-1: the usual one).
    static int bufferFrames(int rate, int bufferMs);
};

} // namespace host
