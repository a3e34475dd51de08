#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/Runnable.h"

#include <atomic>

namespace lang {

// A worker thread that runs its own `run` or a given Runnable.
//
// Ownership: the creator holds the first reference. `start` takes one more for the running
// task, dropped when `run` has returned, so an owner may release the thread right after
// starting it; the object then dies on its own task. A given target is held with a reference.
//
// Threads: start, join and isActive may be called on any thread. The active flag is atomic;
// the end of `run` is announced under the thread object's monitor, where `join` waits.
class Thread : public Object, public Runnable {
public:
    TESS_CLASS(Thread, Object, Runnable);

    Thread();
    explicit Thread(Runnable* target);
    ~Thread() override;

    // Starts a task that runs the target; nothing while the thread is active. The system
    // thread is named after the class of what it runs (RenderThread, InputThread, ...).
    void start();
    void run() override {}
    // Waits until the task has returned from `run` or ms milliseconds have passed (0: 3003).
    // Ask isActive() to know which. Never with the canvas lock held: the thread may be waiting
    // for it (debug builds assert it, host::BlockingCheck).
    void join(long ms);
    bool isActive() const { return m_active.load(); }
    // Does nothing: a worker ends when its run returns; workers poll stop flags of their own.
    void stop() {}

    // Delays the calling thread by ms milliseconds of host::Clock; the main thread keeps serving
    // main-thread calls meanwhile.
    static void sleep(long ms);
    // The task's entry point.
    static void RunTask(void* thread);

private:
    // The given target (null: nothing to run). A thread made without one runs itself and
    // holds no reference to itself.
    Ref<Runnable> m_target;
    bool const m_runsItself = false;
    std::atomic<bool> m_active{false};
};

} // namespace lang
