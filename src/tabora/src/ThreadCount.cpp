/*
 * Keeps a locked count of running threads; each leave wakes every waiter, which rechecks for zero
 * until its timeout.
 */
#include "ThreadCount.hpp"

void ThreadCount::enter()
{
    const std::lock_guard lock(mutex);
    ++running;
}

void ThreadCount::leave()
{
    {
        const std::lock_guard lock(mutex);
        --running;
    }
    condition.notify_all();
}

bool ThreadCount::waitUntilNoneRuns(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    return condition.wait_for(lock, timeout, [this] { return running == 0; });
}
