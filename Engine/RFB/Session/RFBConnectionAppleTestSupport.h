#pragma once
// What the tests of the session's Apple features share: the fake Apple screen-sharing server of
// Tests/AppleScreenSharing as a child process (its decoded client messages as lines, its control
// port), a session on it with chosen init flags and entry, a recorder of the Apple events, and a
// file-copy manager that records what the session asks of it.

#include "Engine/RFB/RFBAppleFileTransferManager.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "Engine/RFB/Session/HVAppleDrag.h"
#include "Engine/RFB/Session/RFBConnectionClipboardTestSupport.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace halvane::test::applesession {

using vncclipboard::field;
using vncclipboard::Lines;
using vncsession::str;

// The file-copy manager the session makes through the class factory, recording its calls as
// lines ("setUp <name>", "send <paths> to <folder>", "retrieve <paths> to <folder>",
// "route <session> <command> <payload>", "drained", "cancel").
class RecordingFileTransfer : public RFBAppleFileTransferManager {
public:
    YClassName className() const override { return "RecordingFileTransfer"; }

    static void registerOnce()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            YClassFactory::sharedFactory()->registerImplementation(
                "RecordingFileTransfer", RFBAppleFileTransferManager::kClassName,
                [] { return static_cast<YObject*>(new RecordingFileTransfer()); }, 1);
        });
    }
    static Lines& calls()
    {
        static Lines lines;
        return lines;
    }

    void setUp(RFBNetworkDest* writer, const YString* name) override
    {
        writer_ = writer;
        calls().add(std::string("setUp ") + (name ? name->UTF8String() : "(null)"));
    }
    void sendItems(const YArray* paths, const YString* folder) override
    {
        calls().add("send " + joined(paths) + " to " + (folder ? folder->UTF8String() : "(null)"));
    }
    void retrieveItems(const YArray* paths, const YString* folder) override
    {
        calls().add("retrieve " + joined(paths) + " to " + (folder ? folder->UTF8String() : "(null)"));
    }
    void routeCommand(uint32_t session, uint16_t command, const YData* payload) override
    {
        std::string bytes = payload ? std::string(static_cast<const char*>(payload->bytes()), payload->length()) : "";
        calls().add("route " + std::to_string(session) + " " + std::to_string(command) + " " + bytes);
    }
    void outputDrained() override
    {
        // Every pass of an idle loop drains; one line is enough to know it came.
        if (!drainedSeen_) calls().add("drained");
        drainedSeen_ = true;
    }
    bool hasSessions() const override { return false; }
    void cancelAll() override { calls().add("cancel"); }

    static std::string joined(const YArray* paths)
    {
        std::string out;
        for (uint64_t i = 0; paths && i < paths->count(); ++i) {
            YString* path = YCastPtr<YString>(paths->objectAtIndex(i));
            out += (i ? "," : "") + std::string(path ? path->UTF8String() : "?");
        }
        return out;
    }

private:
    YSmartPtr<RFBNetworkDest> writer_;
    bool drainedSeen_ = false;
};

// The fake Apple server with its arguments; its control connection is opened at once and its
// closing ends the server.
class ApplePeer {
public:
    explicit ApplePeer(const std::string& arguments)
    {
        std::string script =
            (halvane::test::sourceFolder(__FILE__) / ".." / ".." / ".." / "Tests" / "AppleScreenSharing" /
             "apple_screen_sharing_peer.py")
                .string();
        pipe_ = popen(("timeout 90 /usr/bin/python3 " + script + " " + arguments).c_str(), "r");
        char line[256] = {};
        int controlPort = 0;
        if (pipe_ && std::fgets(line, sizeof line, pipe_)) std::sscanf(line, "PORT %d", &port);
        if (pipe_ && std::fgets(line, sizeof line, pipe_)) std::sscanf(line, "CONTROL %d", &controlPort);
        if (pipe_) reader_ = std::thread([this] { readLines(); });
        control_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(controlPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (controlPort == 0 || connect(control_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(control_);
            control_ = -1;
        }
    }
    ~ApplePeer()
    {
        if (control_ >= 0) close(control_);
        if (reader_.joinable()) reader_.join();
        if (pipe_) pclose(pipe_);
    }
    ApplePeer(const ApplePeer&) = delete;
    ApplePeer& operator=(const ApplePeer&) = delete;

    bool ready() const { return port > 0 && control_ >= 0; }
    bool send(const std::string& line)
    {
        std::string text = line + "\n";
        return control_ >= 0 &&
               ::send(control_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }

    int port = 0;
    Lines lines;

private:
    void readLines()
    {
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

// The session's events as lines: "auth <code>", "validated", "error <code>", "size <w>x<h>",
// "settings", "select <user> <virtual not allowed> <vnc password>", "select failed",
// "waiting for accept", "drag <text>", "closed", "sleep <0|1>", "user <name> <w>x<h>",
// "lock <0|1>", "reconnect starting", "reconnect finished".
class AppleRecorder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void auth(HVRemoteConnection* session, int32_t code)
    {
        lines.add("auth " + std::to_string(code));
        if (code == 0) session->continueWithInit();
    }
    void validated(HVRemoteConnection* session)
    {
        lines.add("validated");
        session->continueWithInit();
    }
    void error(HVRemoteConnection*, int32_t code) { lines.add("error " + std::to_string(code)); }
    void size(HVRemoteConnection*, int64_t width, int64_t height)
    {
        lines.add("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void settings(HVRemoteConnection*) { lines.add("settings"); }
    void starting(HVRemoteConnection*) { lines.add("reconnect starting"); }
    void finished(HVRemoteConnection*) { lines.add("reconnect finished"); }
    void select(HVRemoteConnection* session, YString* user, bool virtualNotAllowed, bool vncPassword)
    {
        lines.add("select " + std::string(user ? user->UTF8String() : "(null)") + " " +
                  std::to_string(virtualNotAllowed) + " " + std::to_string(vncPassword));
        if (answerSelect) answerSelect(session);
    }
    void selectFailed(HVRemoteConnection* session)
    {
        lines.add("select failed");
        session->continueWithInit();
    }
    void waitingForAccept(HVRemoteConnection*) { lines.add("waiting for accept"); }
    void drag(HVRemoteConnection*, HVAppleDrag* drag)
    {
        YSmartPtr<YString> text = drag->clipboard()->text();
        lines.add("drag " + std::string(text ? text->UTF8String() : "(no text)"));
    }
    void closed(HVRemoteConnection*) { lines.add("closed"); }
    void sleep(HVRemoteConnection*, bool sleeping) { lines.add("sleep " + std::to_string(sleeping)); }
    void user(HVRemoteConnection*, YString* name, YBitmap* image)
    {
        std::string picture = image ? std::to_string(image->size().width) + "x" + std::to_string(image->size().height)
                                    : "none";
        lines.add("user " + std::string(name ? name->UTF8String() : "(null)") + " " + picture);
    }
    void lock(bool locked) { lines.add("lock " + std::to_string(locked)); }

    Lines lines;
    std::function<void(HVRemoteConnection*)> answerSelect;
};
inline const YClassName AppleRecorder::kClassName = "RFBConnectionAppleRecorder";

// A session on the fake server: an Apple entry (security None unless the test sets another), the
// init flags, every Apple event recorded. selectListener false leaves sessionSelectRequested
// without a listener.
struct AppleSession : vncsession::LoopbackSession {
    AppleSession(int32_t port, uint32_t flags, const std::function<void(RFBSettings*)>& adjust = {},
                 bool selectListener = true)
        : LoopbackSession(port, vncsession::withSecurityNone([adjust](RFBSettings* entry) {
                              entry->setServerType(str("apple").get());
                              if (adjust) adjust(entry);
                          }),
                          flags)
    {
        recorder = YMake<AppleRecorder>();
        if (!rfb) return;
        connection->setRenderer(renderer.get());
        std::lock_guard<YMutexInline> lock(connection->sessionMutex());
        AppleRecorder* r = recorder.get();
        connection->onAuthResult.addSynchronous(r, &AppleRecorder::auth);
        connection->onFramebufferValidated.addSynchronous(r, &AppleRecorder::validated);
        connection->onError.addSynchronous(r, &AppleRecorder::error);
        connection->onSizeChanged.addSynchronous(r, &AppleRecorder::size);
        connection->onSettingsChanged.addSynchronous(r, &AppleRecorder::settings);
        connection->onAutoreconnectStarting.addSynchronous(r, &AppleRecorder::starting);
        connection->onAutoreconnectFinished.addSynchronous(r, &AppleRecorder::finished);
        if (selectListener) rfb->sessionSelectRequested.addSynchronous(r, &AppleRecorder::select);
        rfb->sessionSelectFailed.addSynchronous(r, &AppleRecorder::selectFailed);
        rfb->waitingForAccept.addSynchronous(r, &AppleRecorder::waitingForAccept);
        rfb->dragDataReceived.addSynchronous(r, &AppleRecorder::drag);
        rfb->localUserClosedConnection.addSynchronous(r, &AppleRecorder::closed);
        rfb->displaySleepChanged.addSynchronous(r, &AppleRecorder::sleep);
        rfb->userInfoReceived.addSynchronous(r, &AppleRecorder::user);
        rfb->onLockStateChanged.addSynchronous(r, &AppleRecorder::lock);
    }
    ~AppleSession()
    {
        if (connection) connection->cancel();
    }
    bool start() { return rfb && connection->start() == 0; }
    // Started, past its handshake and its first complete frame.
    bool startAndShow() { return start() && recorder->lines.waitFor("validated"); }

    YSmartPtr<AppleRecorder> recorder;
};

#define REQUIRE_APPLE_PEER(peer)                                                                             \
    do {                                                                                                     \
        HALVANE_REQUIRE_TOOL("python3");                                                                     \
        ASSERT_TRUE((peer).ready());                                                                         \
    } while (0)

} // namespace halvane::test::applesession
