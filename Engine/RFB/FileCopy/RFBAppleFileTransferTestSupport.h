/*
 * A test talks to the server process on two ways: commands go down the control connection with
 * ApplePeer::send, and what the server saw comes back as text on its output, which a thread
 * collects in a Lines. The file copy itself runs over a third, FileCopyLink's socket, where the
 * manager writes through SocketOutput and a second thread feeds the answers to routeCommand.
 * NotificationRecorder turns the manager's notifications into lines as well, so all of them are
 * checked by prefix. The server has to be up before a link is made, since the link needs its port,
 * and a recorder has to exist before the first transfer.
 */
#pragma once
// What the tests of the Apple file copy share: the fake Apple screen-sharing server of
// Tests/AppleScreenSharing as a child process (its lines, its control port), lines waited for
// across threads, and a file-copy link to it: a manager whose writer sends to the server over a
// loopback connection and a reader that hands every server frame to the manager, as a VNC
// session does. The manager's notifications are recorded on the main thread.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferManagerImpl.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace halvane::test::applepeer {

// Seconds. It is spent in full only when something expected does not come; a wait that succeeds
// returns at once.
inline constexpr double kPeerBound = 15.0;

// Lines that arrive on one thread and are waited for on another, each wait bounded.
class Lines {
public:
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        // Wakes all the waiting threads, as each may be looking for a different prefix.
        changed_.notify_all();
    }
    // The first line from `from` on that starts with the prefix; its index through `index`.
    bool waitFor(const std::string& prefix, std::string* found = nullptr, size_t from = 0, size_t* index = nullptr,
                 double seconds = kPeerBound)
    {
        // The condition is tested before the first sleep, so a line that is already there is found
        // at once. Lines are only appended, which keeps an index valid for a later `from`. On a
        // timeout `found` and `index` stay as they were.
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
            for (size_t i = from; i < lines_.size(); ++i) {
                // rfind with position 0 can match only at the start, so this is a test for the
                // prefix and not a search.
                if (lines_[i].rfind(prefix, 0) != 0) continue;
                if (found) *found = lines_[i];
                if (index) *index = i;
                return true;
            }
            return false;
        });
    }
    std::vector<std::string> all() const
    {
        // Returns a copy, so the caller can walk through it while the other thread goes on adding.
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    size_t count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_.size();
    }
    // Lines from `from` on that start with the prefix.
    size_t countFrom(const std::string& prefix, size_t from = 0) const
    {
        // Tells what has arrived up to now. To show that a line did not come, wait first for one
        // that would follow it.
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (size_t i = from; i < lines_.size(); ++i)
            n += lines_[i].rfind(prefix, 0) == 0;
        return n;
    }
    // For failure messages; the brackets show where a line ends, spaces included. It locks through
    // all(), so it must not be called with the mutex held.
    std::string joined() const
    {
        std::string out;
        for (const std::string& line : all())
            out += "[" + line + "]";
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// Two digits a byte, the high half first: "half" gives "68616c66". The loop variable is unsigned
// so that a byte from 128 on does not become a negative index.
inline std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// "key=value" of a line ("" when missing).
inline std::string fieldOf(const std::string& line, const std::string& key)
{
    // The space in front keeps a key from matching the end of a longer one, but also means that a
    // key at the very start is not found. A value ends at the next space: "name=summary 1.pdf"
    // gives "summary". For the last field find returns npos, and substr then takes all that is
    // left.
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return line.substr(at, line.find(' ', at) - at);
}

// The fake server with its arguments; its control connection is opened at once and its closing
// ends the server.
class ApplePeer {
public:
    explicit ApplePeer(const std::string& arguments)
    {
        std::string script = (halvane::test::sourceFolder(__FILE__) / ".." / ".." / ".." / "Tests" /
                              "AppleScreenSharing" / "apple_screen_sharing_peer.py")
                                 .string();
        // The time limit ends a server that hangs, so that the destructor's join and pclose come
        // back.
        pipe_ = popen(("timeout 120 /usr/bin/python3 " + script + " " + arguments).c_str(), "r");
        char line[256] = {};
        int controlPort = 0;
        // The first two lines are read here in a fixed order, port and then control port, and do
        // not appear in `lines`. If one is missing or different, its number stays 0 and ready() is
        // false.
        if (pipe_ && std::fgets(line, sizeof line, pipe_)) std::sscanf(line, "PORT %d", &port);
        if (pipe_ && std::fgets(line, sizeof line, pipe_)) std::sscanf(line, "CONTROL %d", &controlPort);
        // Started only after the ports were read, as from here on the pipe is read by this thread
        // alone.
        if (pipe_) reader_ = std::thread([this] { readLines(); });
        control_ = connectTo(controlPort);
    }
    ~ApplePeer()
    {
        // The order is needed: the closed connection ends the server, that ends its output, and
        // the reader's fgets then returns null and the join succeeds. pclose comes last because it
        // frees the stream the reader uses.
        if (control_ >= 0) close(control_);
        if (reader_.joinable()) reader_.join();
        if (pipe_) pclose(pipe_);
    }
    ApplePeer(const ApplePeer&) = delete;
    ApplePeer& operator=(const ApplePeer&) = delete;

    // A loopback connection to the port, or -1.
    static int connectTo(int port)
    {
        // Also catches the 0 of a port that was never reported.
        if (port <= 0) return -1;
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    bool ready() const { return port > 0 && control_ >= 0; }
    bool send(const std::string& line)
    {
        // The line break ends the command for the server. A part sent counts as a failure, and
        // MSG_NOSIGNAL makes a closed connection an error result instead of a signal that would
        // end the test program.
        std::string text = line + "\n";
        return control_ >= 0 &&
               ::send(control_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }

    int port = 0;
    Lines lines;

private:
    void readLines()
    {
        // A line longer than the buffer would arrive as more than one entry.
        char line[1 << 16];
        while (std::fgets(line, sizeof line, pipe_)) {
            std::string text(line);
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            lines.add(text);
        }
    }

    FILE* pipe_ = nullptr;
    int control_ = -1;
    std::thread reader_;
};

// ASSERT_TRUE returns from the function it stands in, so this fits only functions that return
// void, such as a test's body. The loop that runs once makes the two checks one statement.
#define REQUIRE_APPLE_PEER(peer)                                                                             \
    do {                                                                                                     \
        HALVANE_REQUIRE_TOOL("python3");                                                                     \
        ASSERT_TRUE((peer).ready());                                                                         \
    } while (0)

// Writes to a connected socket.
class SocketOutput : public YOutputStream {
public:
    // Borrows the socket; FileCopyLink closes it.
    explicit SocketOutput(int fd) : fd_(fd) {}
    YClassName className() const override { return "SocketOutput"; }
    YResult write(const void* bytes, uint64_t length) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        // send may take only a part, so it goes on with the rest. On a failure the bytes already
        // sent stay sent.
        while (length > 0) {
            ssize_t n = ::send(fd_, p, length, MSG_NOSIGNAL);
            if (n <= 0) return kYResultFail;
            p += n;
            length -= uint64_t(n);
        }
        return kYResultOK;
    }

private:
    int fd_;
};

// The manager's notifications as lines "state <state> session <id> <key>=<value>..." (numbers
// and texts of the keys asked for), with the sender and whether they came on the main thread.
class NotificationRecorder : public YObject {
public:
    YClassName className() const override { return "FileCopyNotificationRecorder"; }
    NotificationRecorder()
    {
        YNotificationCenter::defaultCenter()->addObserver(
            YMakeSelectorMethod(this, &NotificationRecorder::received).get(),
            YString::stringWithUTF8String(RFBAppleFileTransferManagerImpl::kStateNotification).get(), nullptr);
    }
    // The default center outlives this object and would otherwise keep an observer that is gone.
    ~NotificationRecorder() override { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }

    void received(YNotification* notification)
    {
        YDictionary* info = notification->userInfo();
        std::string line = "state " + number(info, "state") + " session " + number(info, "sessionID");
        // The fixed order makes the lines comparable by prefix, and a key that is absent leaves no
        // gap: a progress report with nothing but a count reads "state 2 session 0 bytesSent=4". A
        // new key put between these would change the lines the tests expect.
        for (const char* key : {"errorCode", "name", "revealPath", "isTransmitter", "transmissionSize", "bytesSent"}) {
            YObject* value = info->objectForKey(YString::stringWithUTF8String(key).get()).get();
            if (!value) continue;
            if (YString* text = YCastPtr<YString>(value))
                line += std::string(" ") + key + "=" + text->UTF8String();
            else
                line += std::string(" ") + key + "=" + number(info, key);
        }
        YNumber* sender = YCastPtr<YNumber>(notification->sender());
        if (sender) senders.add(std::to_string(sender->longLongValue()));
        // Added at the end, where it does not disturb a comparison by prefix.
        if (!YThread::isMainThread()) line += " (not on the main thread)";
        lines.add(line);
    }
    static std::string number(YDictionary* info, const char* key)
    {
        YNumber* value = YCastPtr<YNumber>(info->objectForKey(YString::stringWithUTF8String(key).get()).get());
        // "?" stands for a key that is missing or holds something other than a number.
        return value ? std::to_string(value->longLongValue()) : "?";
    }

    Lines lines;
    Lines senders;
};

// A manager over a loopback connection to the peer, with a reader that routes the server's
// frames to it.
class FileCopyLink {
public:
    explicit FileCopyLink(int port)
    {
        fd_ = ApplePeer::connectTo(port);
        // Without a connection there is no manager and no thread; ready() tells, and the
        // destructor copes with both.
        if (fd_ < 0) return;
        output_ = YMake<SocketOutput>(fd_);
        writer_ = YMake<RFBNetworkDest>(output_.get());
        manager = YMake<RFBAppleFileTransferManagerImpl>();
        manager->setUp(writer_.get(), YString::stringWithUTF8String("Office Mac").get());
        // Comes last, since the thread uses the manager as soon as a frame arrives.
        reader_ = std::thread([this] { readFrames(); });
    }
    ~FileCopyLink()
    {
        // The sessions are cancelled while the socket is still open. The shutdown then wakes the
        // reader out of recv, and the descriptor is closed only after the join, so its number
        // cannot be reused under a running thread.
        if (manager) manager->cancelAll();
        if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
    }
    FileCopyLink(const FileCopyLink&) = delete;
    FileCopyLink& operator=(const FileCopyLink&) = delete;

    bool ready() const { return fd_ >= 0; }

    YSmartPtr<RFBAppleFileTransferManagerImpl> manager;

private:
    bool readExactly(uint8_t* bytes, size_t length)
    {
        while (length > 0) {
            ssize_t n = recv(fd_, bytes, length, 0);
            // 0 means that the other side closed, less than 0 an error; both end the reader, even
            // in the middle of a frame.
            if (n <= 0) return false;
            bytes += n;
            length -= size_t(n);
        }
        return true;
    }
    void readFrames()
    {
        for (;;) {
            uint8_t header[14];
            // A frame of another type ends the reader, as its length would not be known.
            if (!readExactly(header, sizeof header) || header[0] != 34) return;
            // Big-endian, and counted from byte 6 on. The casts come before the shifts because a
            // byte from 128 on, shifted by 24, does not fit an int.
            const uint32_t length = (uint32_t(header[2]) << 24) | (uint32_t(header[3]) << 16) |
                                    (uint32_t(header[4]) << 8) | header[5];
            // 8 of the counted bytes are in the header already, so a length of 12 leaves a payload
            // of 4. Less than 8 would wrap around to a huge size.
            if (length < 8) return;
            std::vector<uint8_t> payload(length - 8);
            if (!readExactly(payload.data(), payload.size())) return;
            const uint16_t command = uint16_t((header[8] << 8) | header[9]);
            const uint32_t session = (uint32_t(header[10]) << 24) | (uint32_t(header[11]) << 16) |
                                     (uint32_t(header[12]) << 8) | header[13];
            YSmartPtr<YData> data = YData::dataWithBytes(payload.data(), payload.size());
            // Called on this thread, not on the main one.
            manager->routeCommand(session, command, data.get());
        }
    }

    int fd_ = -1;
    YSmartPtr<SocketOutput> output_;
    YSmartPtr<RFBNetworkDest> writer_;
    std::thread reader_;
};

} // namespace halvane::test::applepeer
