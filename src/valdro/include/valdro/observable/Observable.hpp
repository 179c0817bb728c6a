#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace valdro::observable {

// Reports events to listeners that the raising class does not own: listeners
// are held weakly and leave by expiring.
template <typename ObserverType> class Observable {
public:
    using NotifyFunction = std::function<void(std::shared_ptr<ObserverType>)>;

    void addObserver(std::weak_ptr<ObserverType> observerToAdd)
    {
        const std::lock_guard lock(observersMutex);
        const auto candidate = observerToAdd.lock();
        if (!candidate) {
            return;
        }
        const bool alreadyRegistered =
            std::any_of(observers.begin(), observers.end(),
                        [&](const std::weak_ptr<ObserverType>& entry) { return entry.lock() == candidate; });
        if (!alreadyRegistered) {
            observers.push_back(std::move(observerToAdd));
        }
    }

    // Removes the registration of the given listener; an expired argument
    // removes nothing, since an expired entry is dropped by the next notification.
    void removeObserver(std::weak_ptr<ObserverType> observerToRemove)
    {
        const std::lock_guard lock(observersMutex);
        const auto target = observerToRemove.lock();
        if (!target) {
            return;
        }
        std::erase_if(observers, [&](const std::weak_ptr<ObserverType>& entry) { return entry.lock() == target; });
    }

    void notifyObservers(NotifyFunction notifyFunction)
    {
        std::vector<std::weak_ptr<ObserverType>> snapshot;
        {
            // Listeners run without the lock, so they may register listeners or
            // raise further events without deadlock.
            const std::lock_guard lock(observersMutex);
            std::erase_if(observers, [](const std::weak_ptr<ObserverType>& entry) { return entry.expired(); });
            snapshot = observers;
        }
        for (const auto& entry : snapshot) {
            if (auto observer = entry.lock()) {
                notifyFunction(std::move(observer));
            }
        }
    }

private:
    std::vector<std::weak_ptr<ObserverType>> observers;
    std::mutex observersMutex;
};

} // namespace valdro::observable
