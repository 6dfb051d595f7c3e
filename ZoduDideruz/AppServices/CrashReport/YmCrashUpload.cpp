#include "ZoduDideruz/AppServices/CrashReport/YmCrashUpload.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kNetworkTimeoutMilliseconds = 10000;

void logLine(const std::string& text)
{
    std::string line = "[CrashHandler] " + text + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

int64_t nowMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for the events until the deadline; false when it passed first.
bool waitFor(int fd, short events, int64_t deadline)
{
    for (;;) {
        int64_t left = deadline - nowMilliseconds();
        if (left <= 0)
            return false;
        pollfd entry{fd, events, 0};
        int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

int connectTo(const YmCrashUploadAddress& address, int64_t deadline)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
    if (status != 0) {
        logLine(std::string("error: cannot resolve ") + address.host + ": " + gai_strerror(status));
        return -1;
    }
    int fd = -1;
    for (addrinfo* entry = found; entry && fd < 0; entry = entry->ai_next) {
        fd = socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0)
            continue;
        int error = 0;
        socklen_t size = sizeof error;
        if (connect(fd, entry->ai_addr, entry->ai_addrlen) != 0
            && (errno != EINPROGRESS || !waitFor(fd, POLLOUT, deadline)
                || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        logLine("error: cannot connect to " + address.authority);
        return -1;
    }
    // Blocking from here on, each read and write bounded.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    timeval limit{kNetworkTimeoutMilliseconds / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return fd;
}

// One connection, plain or TLS with the server's certificate and name checked.
class Connection {
public:
    ~Connection()
    {
        if (ssl_)
            SSL_free(ssl_);
        if (context_)
            SSL_CTX_free(context_);
        if (fd_ >= 0)
            close(fd_);
    }

    bool open(const YmCrashUploadAddress& address)
    {
        fd_ = connectTo(address, nowMilliseconds() + kNetworkTimeoutMilliseconds);
        if (fd_ < 0 || !address.tls)
            return fd_ >= 0;
        context_ = SSL_CTX_new(TLS_client_method());
        if (!context_ || SSL_CTX_set_default_verify_paths(context_) != 1)
            return tlsFailed();
        SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
        ssl_ = SSL_new(context_);
        if (!ssl_ || SSL_set_tlsext_host_name(ssl_, address.host.c_str()) != 1
            || SSL_set1_host(ssl_, address.host.c_str()) != 1 || SSL_set_fd(ssl_, fd_) != 1
            || SSL_connect(ssl_) != 1)
            return tlsFailed();
        return true;
    }

    bool sendAll(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t sent = ssl_ ? SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done))
                                : send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        return true;
    }

    // Everything until the server closes, an error or the time-out.
    std::string receiveAll()
    {
        std::string bytes;
        char chunk[4096];
        for (;;) {
            ssize_t got = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0 || bytes.size() > (1u << 20))
                return bytes;
            bytes.append(chunk, static_cast<size_t>(got));
        }
    }

private:
    bool tlsFailed()
    {
        char reason[256];
        ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
        logLine(std::string("error: TLS with the report address failed: ") + reason);
        return false;
    }

    int fd_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
};

} // namespace

bool ymParseCrashUploadAddress(const std::string& url, YmCrashUploadAddress* address, std::string* error)
{
    auto fail = [&](const char* reason) {
        *error = reason;
        return false;
    };
    size_t schemeEnd = url.find("://");
    if (url.empty())
        return fail("the report address is empty");
    if (schemeEnd == std::string::npos)
        return fail("the report address is not a URL");
    std::string scheme = url.substr(0, schemeEnd);
    for (char& c : scheme)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return fail("the report address is neither http nor https");
    address->tls = scheme == "https";
    size_t hostStart = schemeEnd + 3;
    size_t pathStart = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    if (authority.find('@') != std::string::npos)
        return fail("the report address holds user information");
    std::string host = authority;
    std::string port = address->tls ? "443" : "80";
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        if (close == std::string::npos)
            return fail("the report address has an unclosed IPv6 host");
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':')
                return fail("the report address does not parse");
            port = host.substr(close + 2);
        }
        host = host.substr(1, close - 1);
    } else if (size_t colon = host.find(':'); colon != std::string::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty())
        return fail("the report address has no host");
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos
        || std::stoi(port) == 0 || std::stoi(port) > 65535)
        return fail("the report address has a bad port");
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return fail("the report address holds spaces or control characters");
    std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    path = path.substr(0, path.find('#'));
    if (path.empty() || path[0] != '/')
        path.insert(0, "/");
    address->host = host;
    address->port = port;
    address->path = path;
    address->authority = authority;
    return true;
}

YmFormFields ymCrashReportFields(const std::string& report)
{
    YmFormFields fields;
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        std::string line = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (startsWithNoCase(line, "UUID")) {
            for (size_t at; (at = line.find("UUID: ")) != std::string::npos;)
                line.erase(at, 6);
            fields.emplace_back("email", line);
            break;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    fields.emplace_back("comment", "immediate reporter");
    if (!report.empty())
        fields.emplace_back("report", report);
    return fields;
}

std::string ymCrashUploadRequest(const YmCrashUploadAddress& address, const std::string& body)
{
    std::string head = "POST " + address.path + " HTTP/1.1\r\nHost: " + address.authority + "\r\n";
    head += std::string("Content-Type: multipart/form-data; boundary=") + kYmCrashFormBoundary + "\r\n";
    head += "User-Agent: YmImmediateCrashReporter\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head + body;
}

bool ymSendCrashReport(const YmCrashUploadAddress& address, const std::string& report)
{
    YmFormFields fields = ymCrashReportFields(report);
    std::string request = ymCrashUploadRequest(address, ymMultipartFormBody(&fields, kYmCrashFormBoundary));
    logLine("sending report to " + std::string(address.tls ? "https://" : "http://") + address.authority
            + address.path + ".");
    Connection connection;
    std::string response;
    if (connection.open(address) && connection.sendAll(request))
        response = connection.receiveAll();
    size_t bodyStart = response.find("\r\n\r\n");
    logLine("server response: " + (bodyStart == std::string::npos ? std::string() : response.substr(bodyStart + 4))
            + ".");
    // "HTTP/1.1 2xx ..."
    const size_t space = response.find(' ');
    return response.compare(0, 5, "HTTP/") == 0 && space != std::string::npos && space + 1 < response.size()
        && response[space + 1] == '2';
}
