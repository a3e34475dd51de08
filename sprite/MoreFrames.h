#pragma once

namespace sprite {

// How a sprite says, during its tick, that it will change by itself in a later frame (a frame
// run, a glide, a fade, a slide, a count, a notification whose receiver may start one). The
// canvas collects what is said over one frame: after a frame in which nothing changed and no
// sprite asked, the render loop sleeps until something changes or timed work falls due.
// A picture that only cycles its cells where it stands (a looping animation) asks apart: it
// needs the frames, but the scene around it has settled (GameCanvas::isAtRest).
//
// Threads: the collection belongs to the thread that runs the frame; a sprite asks on that
// thread, inside nextFrame. An ask with no collection open (a tick run by hand) is ignored.
class MoreFrames {
public:
    // Inside nextFrame: this sprite needs the next frame too.
    static void ask();
    // Inside nextFrame: this sprite cycles its cells in place, with nothing else moving in it.
    static void askToCycle();

    // Opens a collection on the calling thread for its lifetime (collections nest: the inner
    // one answers for its own span, the outer one sees the asks of both).
    class Collector {
    public:
        Collector();
        ~Collector();
        Collector(Collector const&) = delete;
        Collector& operator=(Collector const&) = delete;

        // Whether a sprite asked, in either way, since this collection opened.
        bool asked() const { return m_asked || m_cycles; }
        // Whether a sprite asked for anything but a cycle in place.
        bool moved() const { return m_asked; }

    private:
        friend class MoreFrames;
        Collector* m_outer;
        bool m_asked = false;
        bool m_cycles = false;
    };
};

} // namespace sprite
