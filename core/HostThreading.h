#pragma once

// Thread and lock shims with the Windows-style names that the rest of the program uses,
// standing on the host layer's recursive regions, semaphores and main queue.

#include "host/CriticalRegion.h"
#include "host/Semaphore.h"

#include <cstdint>

using OpaqueMPCriticalRegionID = host::CriticalRegion;
using OpaqueMPSemaphoreID = host::Semaphore;

// The answer of WaitForSingleObject when the time ran out before a signal.
constexpr int kMPTimeoutErr = -29296;
// A wait of this many milliseconds has no time limit.
constexpr unsigned long kWaitForever = 2147483647;

// Creates a recursive region into *r.
void InitializeCriticalSection(OpaqueMPCriticalRegionID** r);
// Deletes the region *r and clears *r.
void DeleteCriticalSection(OpaqueMPCriticalRegionID** r);
// Enters *r, creating it first when it was never made (*r is null).
void EnterCriticalSection(OpaqueMPCriticalRegionID** r);
// Leaves *r once.
void LeaveCriticalSection(OpaqueMPCriticalRegionID** r);

// Atomic add and subtract of one; both answer the new value.
long InterlockedIncrement(long* p);
long InterlockedDecrement(long* p);

// A semaphore with a ceiling of maxCount that starts at initialCount.
OpaqueMPSemaphoreID* CreateSemaphore(int maxCount, int initialCount);
void DeleteSemaphore(OpaqueMPSemaphoreID* s);
void SignalSemaphore(OpaqueMPSemaphoreID* s);
// Waits until s is signalled (answers 0) or ms milliseconds have passed (answers
// kMPTimeoutErr). kWaitForever waits without limit. On the main thread the wait keeps serving
// main-thread calls. A wait (ms > 0) is never made with the canvas lock held (debug builds
// assert it, host::BlockingCheck).
int WaitForSingleObject(OpaqueMPSemaphoreID* s, unsigned long ms);

// A number that stands for the calling thread, unique among the threads of the process.
unsigned long GetCurrentThreadId();

// Milliseconds since the computer started, as the low 32 bits of the monotonic clock.
// Compare two readings with timeElapsed, which stays right across the wrap.
int32_t timeGetTime();
// Milliseconds from `earlier` to `later`, two readings of timeGetTime, across the wrap.
int32_t timeElapsed(int32_t earlier, int32_t later);

// Runs fn(arg) on the main thread and answers its result; on the main thread directly,
// elsewhere blocking until the main thread has run it. Refused (nullptr, fn not run) once the
// application's event loop has ended.
void* CallFromMainTask(void* (*fn)(void*), void* arg);
