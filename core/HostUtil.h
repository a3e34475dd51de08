#pragma once

// Host services with the Windows-style names that the rest of the program uses: message
// boxes, sleeping while the event loop runs, quitting it, debug output and the resources
// folder. Thread and lock shims are in core/HostThreading.h.

#include "core/String.h"

#include <cstdint>

// MessageBox types and answers.
constexpr unsigned long MB_OK = 0;
constexpr unsigned long MB_OKCANCEL = 1;
constexpr unsigned long MB_YESNO = 4;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2; // also the answer of the "No" button
constexpr int IDYES = 6;

// Shows an alert on the main thread, the caller waiting for it, with caption as its title and
// text as its message (Windows-1252). Buttons by type: MB_OKCANCEL: OK (answers 1) and Cancel
// (2); MB_YESNO: "Yes" (6) and "No" (2); any other type: OK (1). The first button is the
// default, which is also the answer when there is no display (the texts then go to standard
// error) or no main thread will ever run it. owner plays no part.
int MessageBox(void* owner, char const* text, char const* caption, unsigned long type);
int MessageBox(void* owner, lang::String const& text, char const* caption, unsigned long type);

// The alert itself, on the main thread: params is the MessageBox call's; it answers 1 for the
// default button and 2 for the cancel button. Returns params.
void* SafeMessageBox(void* params);

// Runs the event loop for ms milliseconds, events and main-thread calls being handled
// meanwhile. Off the main thread it only delays the caller.
void Sleep(long ms);
// Runs the event loop until `seconds` (whole milliseconds) have passed on the program's clock.
void SleepWithEvents(double seconds);
// Ends the application's event loop; code plays no part.
void PostQuitMessage(long code);
// Writes text unchanged to standard error.
void OutputDebugString(char const* text);

enum CFURLPathStyle { kCFURLPOSIXPathStyle = 0 };
// The resources folder's path (UTF-8, without a trailing "/") in out, which holds size bytes;
// "" when there is no resources folder or the path does not fit. Answers out.
char* GetResourcesPath(char* out, int size, CFURLPathStyle style);

// Tests replace the event loop that Sleep and SleepWithEvents run (nullptr restores it).
using EventLoopRunner = void (*)(int64_t ms);
void SetEventLoopRunnerForTesting(EventLoopRunner runner);
