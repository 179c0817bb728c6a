#include "WorkerChain.hpp"

#include <memory>
#include <utility>

std::function<void()> WorkerChain::chain(std::function<void()> job)
{
    auto done = std::make_shared<std::promise<void>>();
    const std::lock_guard lock(mutex);
    auto previousDone = std::exchange(lastJobDone, done->get_future().share());
    return [previousDone = std::move(previousDone), done = std::move(done), job = std::move(job)]() mutable {
        if (previousDone.valid()) {
            previousDone.wait();
        }
        job();
        // What the job holds goes before its end is told, so nothing of it outlives a wait.
        job = nullptr;
        done->set_value();
    };
}

void WorkerChain::waitForAll()
{
    std::shared_future<void> last;
    {
        const std::lock_guard lock(mutex);
        last = lastJobDone;
    }
    if (last.valid()) {
        last.wait();
    }
}
