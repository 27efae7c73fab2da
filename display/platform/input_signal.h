// How a window thread tells the game thread that the input state has changed. The game thread
// sleeps until a change has come since it last looked, or until the window is gone. The signal
// has a lock of its own, so that the game thread waking up after an event never holds the lock
// the window thread goes on to wait with.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "display/surface.h"

class InputSignal {
public:
    // The window exists: a wait sleeps until the next change.
    void Open() {
        std::lock_guard<std::mutex> hold(mutex_);
        open_ = true;
    }

    // The window is gone: every wait returns at once.
    void Close() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            open_ = false;
        }
        done_.notify_all();
    }

    // The window thread has changed the input state.
    void Changed() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            ++changes_;
        }
        done_.notify_all();
    }

    // The game thread sleeps, without its hold on surfaceLock, until a change it has not seen.
    void Wait() {
        SurfaceUnlock unlock;
        std::unique_lock<std::mutex> hold(mutex_);
        done_.wait(hold, [&] { return changes_ != seen_ || !open_; });
        seen_ = changes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    uint64_t changes_ = 0;
    uint64_t seen_ = 0;
    bool open_ = false;
};
