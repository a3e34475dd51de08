#pragma once

#include "host/SoundMixer.h"

namespace host {

// The process's sound output: one mixer, and the SDL audio device that plays it. After two
// seconds in which nothing sounds (kSilenceBeforeCloseMs) the device is closed, so that a silent
// game keeps no audio thread (nor a sound server's stream) running; the next sound opens it again.
//
// Threads: start, startWithoutDevice and close are made by one thread at a time (the main
// thread, at start-up and shut-down); isStarted, isDeviceOpen and mixer may be asked on any
// thread, and any thread that starts a sound may open the device again. The device's own
// thread renders the mixer and asks a closer thread of this class ("SoundDevice") to close it
// after the silence; it never waits for that thread.
class SoundDevice {
public:
    // How long the device plays silence before it is closed.
    static constexpr int kSilenceBeforeCloseMs = 2000;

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
    // Whether an audio device is open now (false while closed for silence).
    static bool isDeviceOpen();
    // Sets the silence before the device closes (tests shorten it); read by start.
    static void setSilenceBeforeClose(int ms);
    // Lives until the process ends, started or not.
    static SoundMixer& mixer();
    // The device's buffer, in frames, for a buffer length in milliseconds (-1: the usual one).
    static int bufferFrames(int rate, int bufferMs);
};

} // namespace host
