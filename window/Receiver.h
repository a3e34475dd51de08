#pragma once

namespace window {

class Event;

// Whoever takes action events. The event belongs to the caller: a receiver that keeps it beyond
// the call takes a reference of its own.
class Receiver {
public:
    // True when the event was taken.
    virtual bool action(Event* e) = 0;

protected:
    ~Receiver() = default;
};

} // namespace window
