#pragma once

#include <initializer_list>

class QObject;

// The lifetime rule of the application's threads, written once:
//
// A thread that emits through a blocking queued connection waits until the receiver's
// thread has run the slot. So a receiver of such a signal first cuts its connections from
// the sender and drops its pending posted calls (which releases an emitter parked on it),
// and only then releases what it shares with the sender; owners then stop and join their
// threads, which can no longer be waiting for the thread that joins them.
//
// Call from the receivers' destructors, on their own thread.
void releaseParkedEmitters(const QObject* sender, std::initializer_list<QObject*> receivers);
