/*
 * Hands the arguments of a later start to the instance already running, over a local socket. The
 * later start calls forwardToRunningInstance(), which blocks while it connects, sends one encoded
 * message and waits for a one-byte answer. The running instance calls listen(), after which
 * accept() and read() work from Qt's signals: the sender's user is checked, the header tells the
 * length, and the decoded arguments go out through onArgumentsReceived.
 */
#include "Client/Desktop/Sources/Qt/Instance/HVQtSingleInstance.h"

#include "Client/Desktop/Sources/Models/UI/HVInstanceMessage.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

const YClassName HVQtSingleInstance::kClassName = "HVQtSingleInstance";

namespace {

const char* const kHVQtSingleInstanceTag = "SingleInstance";
// The running instance answers a message it took with this byte.
const char kTaken = 'k';

// Whether the peer at the other end of the socket runs as this user.
bool peerIsThisUser(QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
}

} // namespace

HVQtSingleInstance::HVQtSingleInstance() = default;

HVQtSingleInstance::~HVQtSingleInstance()
{
    stop();
}

void* HVQtSingleInstance::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSingleInstance::cast(name);
}

YObject* HVQtSingleInstance::create()
{
    return new HVQtSingleInstance;
}

void HVQtSingleInstance::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVSingleInstance::kClassName, &create,
                                                           1);
}

// Returns 0 only when kTaken came back; a missing path, a failed encoding, no listener or a
// timeout gives -1. The timeout counts anew for each wait: 2 seconds become 2000 ms to connect,
// 2000 more to write and 2000 for each wait for the answer.
YResult HVQtSingleInstance::forwardToRunningInstance(const YArray* arguments, double timeoutSeconds)
{
    const std::string path = socketPath();
    YSmartPtr<YData> message = HVInstanceMessage::encode(arguments);
    if (path.empty() || !message) return -1;
    const int timeout = int(timeoutSeconds * 1000);
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(timeout)) return -1;
    socket.write(reinterpret_cast<const char*>(message->bytes()), qint64(message->length()));
    if (!socket.waitForBytesWritten(timeout)) return -1;
    // Looks at the buffer first, because the answer may have arrived during the wait for writing,
    // and waitForReadyRead() would then wait for further data.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeout)) return -1;
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kTaken ? 0 : -1;
}

YResult HVQtSingleInstance::listen()
{
    const std::string path = socketPath();
    if (path.empty()) return -1;
    // Ends a server of this object's own first, so listen() can be called again.
    stop();
    // A socket left by an instance that ended without cleaning up answers nobody.
    QLocalServer::removeServer(QString::fromStdString(path));
    server_ = std::make_unique<QLocalServer>();
    // Has to be set before listen(), which applies it when it creates the socket.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(path))) {
        YLog(kHVQtSingleInstanceTag, this, kYLogLevelWarn, "can't listen: %s.", server_->errorString().toUtf8().constData());
        server_.reset();
        return -1;
    }
    chmod(path.c_str(), 0600);
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] { accept(); });
    YLog(kHVQtSingleInstanceTag, this, kYLogLevelDebug, "listening.");
    return 0;
}

void HVQtSingleInstance::stop()
{
    if (!server_) return;
    server_->close();
    server_.reset();
}

void HVQtSingleInstance::accept()
{
    // One signal may stand for several waiting connections, so they are taken until none is left.
    // server_ is tested in each round because read() can run a callback, and stop() resets the
    // pointer.
    while (QLocalSocket* socket = server_ ? server_->nextPendingConnection() : nullptr) {
        // Connected before the abort() below, so a refused socket is deleted too and doesn't stay
        // until the server goes.
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            YLog(kHVQtSingleInstanceTag, this, kYLogLevelWarn, "dropping a message from another user.");
            socket->abort();
            continue;
        }
        // Limits the whole exchange, not the pause between two arrivals. With the socket as
        // context, the timer does nothing once the socket is deleted.
        QTimer::singleShot(kReadTimeoutMilliseconds, socket, [socket] { socket->abort(); });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read(socket); });
        // Bytes that came before readyRead was connected may bring no further signal, so they are
        // read here.
        if (socket->bytesAvailable() > 0) read(socket);
    }
}

void HVQtSingleInstance::read(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < qint64(HVInstanceMessage::kHeaderLength)) return;
    uint8_t header[HVInstanceMessage::kHeaderLength];
    // Peeking leaves the header in the buffer, so a call that finds the message incomplete can
    // return and the next one starts again from the same place.
    socket->peek(reinterpret_cast<char*>(header), sizeof header);
    const int64_t length = HVInstanceMessage::bodyLength(header);
    if (length < 0) {
        YLog(kHVQtSingleInstanceTag, this, kYLogLevelWarn, "dropping a message over the size limit.");
        socket->abort();
        return;
    }
    // With a body length of 20 and 12 body bytes here, this returns and waits for the other 8.
    if (socket->bytesAvailable() < qint64(sizeof header) + length) return;
    QByteArray bytes = socket->read(qint64(sizeof header) + length);
    YSmartPtr<YArray> arguments = HVInstanceMessage::decodeBody(
        reinterpret_cast<const uint8_t*>(bytes.constData()) + sizeof header, size_t(length));
    if (!arguments) {
        YLog(kHVQtSingleInstanceTag, this, kYLogLevelWarn, "dropping a malformed message.");
        socket->abort();
        return;
    }
    // The answer goes out before the callback, so the sender doesn't wait for the work on its
    // arguments. disconnectFromServer() still sends what is buffered, where abort() would discard
    // it.
    socket->write(&kTaken, 1);
    socket->flush();
    socket->disconnectFromServer();
    YLog(kHVQtSingleInstanceTag, this, kYLogLevelDebug, "took %d arguments from a later start.", int(arguments->count()));
    onArgumentsReceived.call(this, arguments);
}
