#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// A modal alert with a few buttons. Texts are UTF-8. The box is a window of its own, drawn with
// the game's fonts (so it needs nothing of the X server's fonts), its text wrapped to fit the
// screen (host::AlertLayout), under the plain arrow pointer. Return answers the default button,
// Escape the cancel button, closing the box the cancel button (the default one when there is
// no cancel button). While it waits, the main queue is served; input to other windows is
// dropped, their keyboard comings and goings are handed to them at once (so that a window hears
// that it lost the keyboard while isUp() answers true), and their other events are handled once
// the box has closed. The box stands for the window it belongs to: when the box loses the
// keyboard, that window hears that it lost it. The window that had the keyboard when the box
// came has it again when the box goes.
//
// Threads: `show` runs on the main thread only (SDL's windows belong there); the stand-in is
// installed by tests before the alerts they check; isUp on any thread.
class Alert {
public:
    struct Button {
        std::string text;
        int answer;
        bool isDefault; // the Return key; also the answer when nothing can be shown
        bool isCancel;  // the Escape key
    };
    struct Request {
        std::string title;
        std::string message;
        std::vector<Button> buttons;
    };
    using StandIn = std::function<int(Request const&)>;

    // Shows the alert and answers the answer of the button pressed. A text too long for the
    // screen shows its paths shortened (or, when that is not enough, its start) and goes whole
    // to standard error as well. With no display to
    // show it on (or no font to draw it), writes the title and message to standard error and
    // answers the default button's answer (the first button's when none is marked).
    static int show(Request const& request);
    // What `show` does without a display: the title and message on standard error, and the
    // default button's answer. Any thread (for an alert that no main thread will show).
    static int report(Request const& request);
    // Whether an alert is being shown (a stand-in's counts while it runs).
    static bool isUp();

    // Tests answer alerts through a function of their own instead of the host's dialog;
    // an empty function restores the host's.
    static void setStandInForTesting(StandIn standIn);
};

} // namespace host
