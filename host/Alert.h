#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// A modal alert with a few buttons. Texts are UTF-8.
//
// Threads: `show` runs on the main thread only (SDL's message boxes belong there); the
// stand-in is installed by tests before the alerts they check.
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

    // Shows the alert and answers the answer of the button pressed. With no display to show
    // it on, writes the title and message to standard error and answers the default button's
    // answer (the first button's when none is marked).
    static int show(Request const& request);
    // What `show` does without a display: the title and message on standard error, and the
    // default button's answer. Any thread (for an alert that no main thread will show).
    static int report(Request const& request);

    // Tests answer alerts through a function of their own instead of the host's dialog;
    // an empty function restores the host's.
    static void setStandInForTesting(StandIn standIn);
};

} // namespace host
