#pragma once

#include <functional>
#include <future>
#include <mutex>

// Runs jobs one after another in the order they are chained, each on a thread of its own
// that its caller detaches: a job starts only once the job chained before it has ended.
class WorkerChain {
public:
    // The job, made to wait first for the end of the job chained before it. The caller
    // runs it on a new thread; if that thread is never started, the next job does not wait.
    std::function<void()> chain(std::function<void()> job);
    // Waits until every job chained so far has ended, or was never started.
    void waitForAll();

private:
    std::mutex mutex;
    std::shared_future<void> lastJobDone;
};
