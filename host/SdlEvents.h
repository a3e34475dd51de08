#pragma once

// Inside the host layer only: where the window and sound parts of the host meet SDL's events.

#include <SDL.h>

#include <functional>

namespace host {

// Handlers see every SDL event that the loop takes, in the order they were added; the first
// that answers true takes it. An SDL_QUIT that nobody takes ends the application loop.
// Main thread only. Answers an id for removeSdlHandler.
int addSdlHandler(std::function<bool(SDL_Event const&)> handler);
void removeSdlHandler(int id);

// The modifier keys held as of the events the loop has taken, for the mouse events, which do
// not carry their own. SDL's own state is ahead by the events still queued: a shift let go
// just after a click would already be gone from it when the click is taken. Main thread only.
SDL_Keymod modifiersAsTaken();

// Hands e to the handlers as the event loop does with the events it takes. For a loop of its
// own that passes some events on at once (an alert box). Main thread only.
void dispatchSdlEvent(SDL_Event const& e);

// Whether e is the event loop's own wake-up (a post to the main queue). A loop of its own that
// serves the main queue takes it here, so that the next post wakes it again. Main thread only.
bool takeLoopWakeUp(SDL_Event const& e);

// Initialises SDL's event subsystem on the main thread if that has not happened yet.
// Answers false when SDL cannot be initialised; the loop then waits on the main queue only.
bool ensureSdlEvents();

} // namespace host
