#include "ReceiverTeardown.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

void releaseParkedEmitters(const QObject* sender, std::initializer_list<QObject*> receivers)
{
    for (QObject* receiver : receivers) {
        // Disconnecting takes the lock under which an emitter posts its call, so no call
        // can arrive after the posted ones are dropped.
        QObject::disconnect(sender, nullptr, receiver, nullptr);
        QCoreApplication::removePostedEvents(receiver, QEvent::MetaCall);
    }
}
