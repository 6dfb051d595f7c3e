#pragma once
// What the clipboard tests of the VNC session share: a session on a loopback port with chosen
// init flags (security None, its continues answered unless the test holds the first), a recorder of the
// clipboard events and of the base's events that tell a message was handled, and the fake
// clipboard server of TestData with its decoded client messages and its control port.

#include "Tests/Support/SourcePath.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferTestSupport.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Engine/ServerList/RFBSettings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace halvane::test::vncclipboard {

using vncsession::kBound;
using vncsession::str;

using applepeer::hexOf;

inline std::string fromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// "key=value" of a line ("" when missing).
inline std::string field(const std::string& line, const std::string& key)
{
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return line.substr(at, line.find(' ', at) - at);
}

using applepeer::Lines;

inline std::string typesOf(HVClipboard* clipboard)
{
    if (!clipboard) return "null";
    std::string out;
    YSmartPtr<YMutableArray> types = clipboard->types();
    for (uint64_t i = 0; i < types->count(); ++i)
        out +=
            (out.empty() ? "" : ",") + std::string(YCastPtr<YString>(types->objectAtIndex(i))->UTF8String());
    return out;
}

// The clipboard events as lines: "requested <types>", "sent <code>", "promises <types>",
// "waiting", "received <text>", and "settings", "bell", "auth <code>", "error <code>".
class ClipboardRecorder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void requested(MHVClipboardOperations*, HVClipboard* wanted)
    {
        lines.add("requested " + typesOf(wanted));
    }
    void sent(MHVClipboardOperations*, int32_t code) { lines.add("sent " + std::to_string(code)); }
    void promises(MHVClipboardOperations*, HVClipboard* announced)
    {
        lines.add("promises " + typesOf(announced));
    }
    void waiting(MHVClipboardOperations*) { lines.add("waiting"); }
    void received(MHVClipboardOperations*, HVClipboard* clipboard)
    {
        YSmartPtr<YString> text = clipboard->text();
        lines.add("received " + std::string(text ? text->UTF8String() : "(no text) " + typesOf(clipboard)));
    }
    void settings(HVRemoteConnection*) { lines.add("settings"); }
    void bell(HVRemoteConnection*) { lines.add("bell"); }
    void auth(HVRemoteConnection* session, int32_t code)
    {
        lines.add("auth " + std::to_string(code));
        if (!holdContinue) session->continueWithInit();
    }
    void error(HVRemoteConnection*, int32_t code) { lines.add("error " + std::to_string(code)); }
    // The session waits at its first complete frame until the viewer lets it go on.
    void validated(HVRemoteConnection* session) { session->continueWithInit(); }

    Lines lines;
    bool holdContinue = false;
};
inline const YClassName ClipboardRecorder::kClassName = "RFBConnectionClipboardRecorder";

struct ClipboardSession : vncsession::LoopbackSession {
    ClipboardSession(int32_t port, uint32_t flags, const std::function<void(RFBSettings*)>& adjust = {},
                     bool holdContinue = false)
        : LoopbackSession(port, vncsession::withSecurityNone(adjust), flags)
    {
        recorder = YMake<ClipboardRecorder>();
        recorder->holdContinue = holdContinue;
        if (!rfb) return;
        ops = YCastPtr<MHVClipboardOperations>(connection.get());
        connection->setRenderer(renderer.get());
        std::lock_guard<YMutexInline> lock(connection->sessionMutex());
        ClipboardRecorder* r = recorder.get();
        ops->onDataRequested.addSynchronous(r, &ClipboardRecorder::requested);
        ops->onDataSent.addSynchronous(r, &ClipboardRecorder::sent);
        ops->onPromisesReceived.addSynchronous(r, &ClipboardRecorder::promises);
        ops->onWaitingForData.addSynchronous(r, &ClipboardRecorder::waiting);
        ops->onDataReceived.addSynchronous(r, &ClipboardRecorder::received);
        connection->onSettingsChanged.addSynchronous(r, &ClipboardRecorder::settings);
        connection->onBell.addSynchronous(r, &ClipboardRecorder::bell);
        connection->onAuthResult.addSynchronous(r, &ClipboardRecorder::auth);
        connection->onError.addSynchronous(r, &ClipboardRecorder::error);
        connection->onFramebufferValidated.addSynchronous(r, &ClipboardRecorder::validated);
    }
    ~ClipboardSession()
    {
        if (connection) connection->cancel();
    }
    bool start() { return rfb && connection->start() == 0 && recorder->lines.waitFor("auth 0"); }
    // A clipboard holding the text.
    YSmartPtr<HVClipboard> textClipboard(const char* text)
    {
        YSmartPtr<HVClipboard> clipboard = ops->newClipboard();
        if (clipboard) clipboard->setText(str(text).get());
        return clipboard;
    }

    MHVClipboardOperations* ops = nullptr;
    YSmartPtr<ClipboardRecorder> recorder;
};

// The fake clipboard server as a child process: its decoded client messages as lines, and its
// control port for the server messages a test wants sent.
class ClipboardFake {
public:
    explicit ClipboardFake(const std::string& arguments)
    {
        std::string script =
            (halvane::test::sourceFolder(__FILE__) / "TestData" / "rfb_clipboard_fake.py").string();
        pipe_ = popen(("timeout 60 /usr/bin/python3 " + script + " " + arguments).c_str(), "r");
        char line[256] = {};
        if (pipe_ && std::fgets(line, sizeof line, pipe_)) std::sscanf(line, "PORT %d", &port);
        if (pipe_ && std::fgets(line, sizeof line, pipe_)) std::sscanf(line, "CONTROL %d", &controlPort_);
        if (pipe_) reader_ = std::thread([this] { readLines(); });
    }
    ~ClipboardFake()
    {
        if (control_ >= 0) close(control_);
        // The fake ends when its client goes (the session is cancelled first) or at its time-out.
        if (reader_.joinable()) reader_.join();
        if (pipe_) pclose(pipe_);
    }
    // Sends one control line; false when the control port cannot be reached.
    bool send(const std::string& line)
    {
        if (control_ < 0) {
            control_ = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(controlPort_));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(control_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
        }
        std::string text = line + "\n";
        return ::send(control_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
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
    int controlPort_ = 0;
    int control_ = -1;
    std::thread reader_;
};

} // namespace halvane::test::vncclipboard
