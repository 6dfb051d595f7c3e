/*
 * Sends each shown record to a Unix datagram socket as one syslog message. A write builds the
 * header and the line in one reused string, connects if no descriptor is open, and sends without
 * blocking. The socket path is shared by the whole process under its own mutex and is read only
 * while connecting, so a changed path leaves an open socket alone until that socket is closed.
 */
#include "RizuDuvadudova/YLoggerOutputOSLog.h"

#include "RizuDuvadudova/YDateComponents.h"
#include "RizuDuvadudova/YLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

const YClassName YLoggerOutputOSLog::kClassName = "YLoggerOutputOSLog";

namespace {

constexpr const char* kDefaultSocketPath = "/dev/log";

struct SocketPath {
    std::mutex mutex;
    std::string path = kDefaultSocketPath;
};

SocketPath& socketPath()
{
    // Created on first use and never deleted, so an output that still writes while static objects
    // are being destroyed finds the path and its mutex alive.
    static SocketPath* shared = new SocketPath;
    return *shared;
}

int severityOfLevel(int32_t level)
{
    if (level <= kYLogLevelWarn) return LOG_WARNING;
    if (level == kYLogLevelInfo) return LOG_INFO;
    return LOG_DEBUG;
}

// "<priority>Mmm dd hh:mm:ss ident[pid]: ", the header the local syslog daemons read.
void appendHeader(const YLogRecord& record, std::string& datagram)
{
    int32_t day = 1, month = 1, hour = 0, minute = 0, second = 0;
    YTimeIntervalToDateComponents(false, &day, &month, nullptr, &hour, &minute, record.time, &second,
                                  nullptr);
    // The month indexes the name table below, so a value outside 1 to 12 is replaced first.
    if (month < 1 || month > 12) month = 1;
    char text[96];
    int length = std::snprintf(text, sizeof text, "<%d>%s %2d %02d:%02d:%02d %.32s[%d]: ",
                               LOG_USER | severityOfLevel(record.level), kYMonthAbbreviations[month - 1], day,
                               hour, minute, second, program_invocation_short_name, int(getpid()));
    // snprintf returns the length it wanted, not what it stored: a header that was cut is appended
    // as the 95 bytes that fit.
    if (length > 0) datagram.append(text, size_t(length) < sizeof text ? size_t(length) : sizeof text - 1);
}

} // namespace

YLoggerOutputOSLog::YLoggerOutputOSLog(int32_t level) : YLoggerOutput(level) {}

YLoggerOutputOSLog::~YLoggerOutputOSLog()
{
    closeSocket();
}

void* YLoggerOutputOSLog::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLoggerOutput::cast(name);
}

void YLoggerOutputOSLog::setSocketPathForTesting(const char* path)
{
    SocketPath& shared = socketPath();
    std::lock_guard<std::mutex> guard(shared.mutex);
    shared.path = path ? path : kDefaultSocketPath;
}

bool YLoggerOutputOSLog::connectSocket()
{
    if (socket_ >= 0) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    {
        SocketPath& shared = socketPath();
        std::lock_guard<std::mutex> guard(shared.mutex);
        // The terminating zero must fit too, since size() + 1 bytes are copied.
        if (shared.path.size() >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, shared.path.c_str(), shared.path.size() + 1);
    }
    socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return false;
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closeSocket();
        return false;
    }
    return true;
}

void YLoggerOutputOSLog::closeSocket()
{
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

void YLoggerOutputOSLog::write(const YLogRecord& record)
{
    if (!shows(record)) return;
    line_.clear();
    appendHeader(record, line_);
    appendLine(record, line_);
    // Never wait for a busy daemon while every other thread waits for the logger: a line the
    // socket cannot take now is dropped.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connectSocket()) return;
        ssize_t sent = ::send(socket_, line_.data(), line_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // A full queue or an oversized message does not mean a dead socket: the line is dropped
        // and the connection kept.
        if (sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EMSGSIZE) return;
        // The daemon went away or restarted: connect again once.
        closeSocket();
    }
}
