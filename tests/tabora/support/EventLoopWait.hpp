#pragma once

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <functional>

// Keeps the GUI thread's event loop running until the condition holds, so that
// threads waiting on blocking queued connections towards it can go on.
// False when the time runs out first.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QTest::qWait(2);
    }
    return true;
}
