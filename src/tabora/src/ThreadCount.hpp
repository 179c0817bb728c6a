#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Counts threads that run detached, so the end of the process can wait for
// them. Its users keep their instance for the life of the process: a detached
// thread may leave after static destruction has begun.
class ThreadCount {
public:
    void enter();
    void leave();
    // True when none runs, false when the time is up first.
    bool waitUntilNoneRuns(std::chrono::milliseconds timeout);

private:
    std::mutex mutex;
    std::condition_variable condition;
    int running = 0;
};
