#pragma once
// Method calls on a D-Bus connection that never hold the calling thread: the reply, the peer's
// error or the time-out's NoReply error reaches the completion later, on the event loop of the
// context object's thread (the main loop for the windows' objects), and not at all once the
// context is gone. A peer that never answers costs a time-out, never a frozen window.
//
// The guard keeps it so: once installed (by the test programs), any call that waits for its
// reply on the main thread, ours or made through Qt's blocking calls, ends the program with
// "a D-Bus call waited on the main thread" and the call's service, path and member.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>

class HVQtDBusCall {
public:
    using Completion = std::function<void(const QDBusMessage& reply)>;

    static void send(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMilliseconds, QObject* context,
                     Completion done);

    // Makes every blocking D-Bus call on the main thread fatal. Called before the first call of
    // the process (Qt reads its threshold once); chains to the message handler before it.
    static void installMainThreadGuard();
};
