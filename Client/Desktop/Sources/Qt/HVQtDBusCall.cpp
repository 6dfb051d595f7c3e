#include "Client/Desktop/Sources/Qt/HVQtDBusCall.h"

#include <QByteArray>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Qt's own watch over blocking calls: with a threshold of 0 ms on the main thread it reports
// every blocking call made there, after it returned, with this text.
const char* const kBlockingCallWarning = "QDBusConnection: warning: blocking call took a long time";

QtMessageHandler previousDBusMessageHandler = nullptr;

void failOnMainThreadWait(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String(kBlockingCallWarning))) {
        std::fprintf(stderr, "a D-Bus call waited on the main thread: %s\n", message.toLocal8Bit().constData());
        std::abort();
    }
    if (previousDBusMessageHandler)
        previousDBusMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

void HVQtDBusCall::send(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMilliseconds, QObject* context,
                        Completion done)
{
    QDBusPendingCall pending = bus.asyncCall(call, timeoutMilliseconds);
    // Owned by the context: a context that goes first takes the watcher, and the completion, along.
    auto* watcher = new QDBusPendingCallWatcher(pending, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         done(watcher->reply());
                     });
}

void HVQtDBusCall::installMainThreadGuard()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    qputenv("Q_DBUS_BLOCKING_CALL_MAIN_THREAD_WARNING_MS", QByteArray("0"));
    previousDBusMessageHandler = qInstallMessageHandler(failOnMainThreadWait);
}
