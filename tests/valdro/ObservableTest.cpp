/*
 * Tests a subject that calls every live listener through a callback given to notifyObservers. The
 * cases check that a listener is called once per notification however many times or ways it was
 * added, that released or empty weak registrations are skipped, that adding during a notification
 * takes effect from the next one, and that a listener stays alive for the length of its call. A
 * last test adds listeners and notifies from several threads at once.
 */
#include <valdro/observable/Observable.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class Listener {
public:
    virtual ~Listener() = default;
    virtual void event() = 0;
};

// Appends its name to a shared log when called, and runs an optional action.
class RecordingListener : public Listener {
public:
    // The log is held by reference, so it must outlive the listener.
    RecordingListener(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}

    void event() override
    {
        log.push_back(name);
        if (action) {
            action();
        }
    }

    std::string name;
    std::vector<std::string>& log;
    std::function<void()> action;
};

using Subject = valdro::observable::Observable<Listener>;

void raise(Subject& subject)
{
    subject.notifyObservers([](std::shared_ptr<Listener> listener) { listener->event(); });
}

TEST(ObservableTest, CallsListenersOnceEachInRegistrationOrder)
{
    std::vector<std::string> log;
    Subject subject;
    auto first = std::make_shared<RecordingListener>("first", log);
    auto second = std::make_shared<RecordingListener>("second", log);
    // The alias points to the same object as first, so the weak registration below and the second
    // add of first are both duplicates.
    std::shared_ptr<Listener> alias = first;

    subject.addObserver(first);
    subject.addObserver(second);
    subject.addObserver(std::weak_ptr<Listener>(alias));
    subject.addObserver(first);
    raise(subject);

    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST(ObservableTest, IgnoresExpiredRegistrationsAndDropsReleasedListeners)
{
    std::vector<std::string> log;
    Subject subject;
    // An empty weak_ptr is accepted and never called.
    subject.addObserver(std::weak_ptr<Listener>());
    auto first = std::make_shared<RecordingListener>("first", log);
    auto second = std::make_shared<RecordingListener>("second", log);
    subject.addObserver(first);
    subject.addObserver(second);

    // Once its last owner is gone, first is skipped; the later object is called after second
    // because it is added later.
    first.reset();
    raise(subject);
    first = std::make_shared<RecordingListener>("first again", log);
    subject.addObserver(first);
    raise(subject);

    EXPECT_EQ(log, (std::vector<std::string>{"second", "second", "first again"}));
}

TEST(ObservableTest, ListenerRegisteredDuringANotificationIsCalledFromTheNextOne)
{
    std::vector<std::string> log;
    Subject subject;
    auto late = std::make_shared<RecordingListener>("late", log);
    auto early = std::make_shared<RecordingListener>("early", log);
    // Adding late from inside early's call must not extend the notification already running.
    early->action = [&] { subject.addObserver(late); };
    subject.addObserver(early);

    raise(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"early"}));

    raise(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "early", "late"}));
}

TEST(ObservableTest, KeepsAListenerAliveForTheLengthOfItsCall)
{
    std::vector<std::string> log;
    Subject subject;
    auto owner = std::make_shared<RecordingListener>("self-releasing", log);
    std::weak_ptr<RecordingListener> watcher = owner;
    bool aliveAfterRelease = false;
    owner->action = [&] {
        // Drops the only outside owner during the call; watcher is still alive here only because
        // the notification holds its own reference until event returns.
        owner.reset();
        aliveAfterRelease = !watcher.expired();
    };
    subject.addObserver(owner);

    raise(subject);

    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_TRUE(watcher.expired());
}

class CountingListener : public Listener {
public:
    // Atomic because any of the threads may call any listener.
    void event() override { calls.fetch_add(1); }
    std::atomic<int> calls{0};
};

TEST(ObservableTest, RegistersAndNotifiesFromSeveralThreads)
{
    Subject subject;
    constexpr int threadCount = 4;
    constexpr int rounds = 200;
    std::vector<std::shared_ptr<CountingListener>> listeners;
    for (int i = 0; i < threadCount; ++i) {
        listeners.push_back(std::make_shared<CountingListener>());
    }

    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            subject.addObserver(listeners[i]);
            for (int round = 0; round < rounds; ++round) {
                raise(subject);
                // Repeated adds of the same listener must collapse into one registration.
                subject.addObserver(listeners[i]);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }

    // Each thread's own notifications reach at least its own listener.
    for (const auto& listener : listeners) {
        // Each of a thread's own raises reaches its listener once it is added, so at least rounds
        // calls; other threads' raises may add more.
        EXPECT_GE(listener->calls.load(), rounds);
    }
    const int before = listeners[0]->calls.load();
    // After the threads have ended, one more raise must add exactly one call, which shows the 201
    // adds per listener did not leave duplicates.
    raise(subject);
    EXPECT_EQ(listeners[0]->calls.load(), before + 1);
}

} // namespace
