#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Collects the events that listeners receive on any thread, in order, and
// lets a test wait for them with a time limit.
class EventLog {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    void add(std::string event)
    {
        {
            const std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
        changed.notify_all();
    }

    std::vector<std::string> entries() const
    {
        const std::lock_guard lock(mutex);
        return events;
    }

    // True once `event` has been added.
    bool waitFor(const std::string& event, std::chrono::milliseconds timeout = defaultTimeout)
    {
        return waitForTimes(event, 1, timeout);
    }

    // True once `event` has been added at least `times` times.
    bool waitForTimes(const std::string& event, std::size_t times, std::chrono::milliseconds timeout = defaultTimeout)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] {
            return static_cast<std::size_t>(std::count(events.begin(), events.end(), event)) >= times;
        });
    }

    // True once at least `count` events have been added.
    bool waitForCount(std::size_t count, std::chrono::milliseconds timeout = defaultTimeout)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return events.size() >= count; });
    }

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
};
