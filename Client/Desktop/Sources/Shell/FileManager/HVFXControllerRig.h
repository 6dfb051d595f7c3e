#pragma once
// For the controller's tests: a file manager whose local pane works on a tree of the test (the
// one volume of a mount table made here) and whose remote pane works on the HVP agent's FILE
// peer, serving its own folder with "\" as the remote separator; transfers go to sessions the
// test drives, the window is a recording one. Without the agent the file client is never
// started, so every remote request fails at once. Real transfers go through the file client.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerTestSupport.h"
#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/HVPChannelTestSupport.h"
#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace hvfx_test {

inline std::string rowName(HVFXPaneRows* rows, uint64_t i)
{
    YSmartPtr<YString> name =
        YCastPtr<YDictionary>(rows->objectAtIndex(i))->stringForKey(hvpft_test::str("name").get());
    return name ? name->UTF8String() : "";
}

// The index of the row of that name; -1 when none.
inline int64_t rowIndex(HVFXPaneRows* rows, const std::string& name)
{
    for (uint64_t i = 0; i < rows->count(); ++i)
        if (rowName(rows, i) == name) return static_cast<int64_t>(i);
    return -1;
}

inline std::string rowText(HVFXPaneRows* rows, int64_t row, const char* key)
{
    if (row < 0) return "<no row>";
    YSmartPtr<YString> text = YCastPtr<YDictionary>(rows->objectAtIndex(static_cast<uint64_t>(row)))
                                  ->stringForKey(hvpft_test::str(key).get());
    return text ? text->UTF8String() : "<null>";
}

inline bool rowFlag(HVFXPaneRows* rows, int64_t row, const char* key)
{
    return row >= 0 && YCastPtr<YDictionary>(rows->objectAtIndex(static_cast<uint64_t>(row)))
                           ->boolForKey(hvpft_test::str(key).get());
}

// The agent's FILE channel configuration for a fetch of a tree `depth` folders deep ("folder1"
// inside the destination, down to "folder<depth>") with a 6-byte file "bottom" at its bottom,
// which the agent makes up as it sends it.
inline std::string deepTreeScript(int depth)
{
    return R"(,"session_script":[{"type":"deep","depth":)" + std::to_string(depth) +
           R"(,"name":"folder"},{"type":66,"kind":0,"name":"bottom","size":6},{"type":67,"fill":6},
           {"type":"up","count":)" + std::to_string(depth) + R"(},{"type":62}])";
}

struct ControllerRig {
    // `windowObject` null: the recording window. `fileChannel`: more of the agent's FILE channel
    // configuration (",\"session_script\":...").
    explicit ControllerRig(bool withAgent = true, bool realTransfers = false, YObject* windowObject = nullptr,
                           const std::string& fileChannel = "")
        : transfers(withAgent ? '\\' : '/')
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        base = hvpft_test::folder("fx-" + test);
        local = base + "/local";
        std::filesystem::create_directories(local + "/docs");
        hvpft_test::writeFile(local + "/a.txt", "alpha");
        hvpft_test::writeFile(local + "/b.bin", "hello world");
        hvpft_test::writeFile(local + "/docs/x.txt", std::string(3000, 'x'));
        hvpft_test::writeFile(local + "/.secret", "s");
        hvpft_test::writeFile(base + "/mountinfo",
                              "22 1 8:1 / " + local + " rw,relatime - ext4 /dev/null rw\n");
        std::filesystem::create_directories(base + "/labels");
        std::filesystem::create_directories(base + "/tmp");
        client = YMake<HVPFileClient>();
        if (withAgent) {
            session = std::make_unique<hvp_channel_test::LoggedInSession>(
                R"({"FILE":{"result":0,"root":"served","separator":"\\")" + fileChannel + "}}");
            served = session->agent.path("served");
            std::filesystem::create_directories(served + "/sub");
            hvpft_test::writeFile(served + "/a.txt", "remote a");
            hvpft_test::writeFile(served + "/b.txt", "remote bb");
            hvpft_test::writeFile(served + "/sub/f1", std::string(5000, 'f'));
            hvpft_test::writeFile(served + "/.hidden", "h");
            client->start(session->source(), session->destination());
            started = halvane::test::pumpUntil([&] { return client->capabilities() != 0; });
        }
        settings = YMake<RFBServerSettings>();
        settings->setName(hvpft_test::str("Office PC").get());
        settings->setServerUid(hvpft_test::str("uid/1").get());
        controller = YMake<HVFXController>();
        HVFXController::Options options;
        options.window = windowObject ? windowObject : window.get();
        options.temporaryBase = base + "/tmp";
        options.mountTable = base + "/mountinfo";
        options.labelFolder = base + "/labels";
        options.transfers = realTransfers ? nullptr : &transfers;
        controller->start(nullptr, client.get(), settings.get(), options);
    }
    ~ControllerRig()
    {
        controller->cleanup();
        client->stop();
    }

    HVFXPane* localPane() { return controller->localPane(); }
    HVFXPane* remotePane() { return controller->remotePane(); }
    bool remoteIdle()
    {
        return halvane::test::pumpUntil([&] { return !remotePane()->busy; });
    }
    bool localIdle()
    {
        return halvane::test::pumpUntil([&] { return !localPane()->busy; });
    }
    // Into the local volume (the first share) and the remote computer's one share.
    bool enterLocal()
    {
        controller->localDown(0);
        return localIdle() && localPane()->isInFolder();
    }
    bool enterRemote()
    {
        if (!remoteIdle()) return false;
        controller->remoteDown(0);
        return remoteIdle() && remotePane()->isInFolder();
    }
    // The agent answered, and both panes show a folder.
    bool inBothFolders() { return started && enterLocal() && enterRemote(); }
    uint64_t localRow(const std::string& name)
    {
        return static_cast<uint64_t>(rowIndex(localPane()->rows.get(), name));
    }
    uint64_t remoteRow(const std::string& name)
    {
        return static_cast<uint64_t>(rowIndex(remotePane()->rows.get(), name));
    }
    template <class Kind> int count() const
    {
        int n = 0;
        YMutableArray* all = controller->allTasks();
        for (uint64_t i = 0; i < all->count(); ++i)
            n += YCastPtr<Kind>(all->objectAtIndex(i)) != nullptr;
        return n;
    }
    template <class Kind> Kind* last() const
    {
        YMutableArray* all = controller->allTasks();
        for (uint64_t i = all->count(); i > 0; --i)
            if (Kind* task = YCastPtr<Kind>(all->objectAtIndex(i - 1))) return task;
        return nullptr;
    }
    std::vector<std::string> events() const
    {
        std::vector<std::string> texts;
        for (uint64_t i = 0; i < controller->events()->count(); ++i)
            texts.push_back(YCastPtr<YDictionary>(controller->events()->objectAtIndex(i))
                                ->stringForKey(hvpft_test::str("text").get())
                                ->UTF8String());
        return texts;
    }
    bool hasEvent(const std::string& text) const
    {
        for (const std::string& e : events())
            if (e == text) return true;
        return false;
    }

    std::string base;
    std::string local;
    std::string served;
    std::unique_ptr<hvp_channel_test::LoggedInSession> session;
    YSmartPtr<HVPFileClient> client;
    bool started = false;
    FakeTransfers transfers;
    YSmartPtr<RFBServerSettings> settings;
    YSmartPtr<RecordingWindow> window = YMake<RecordingWindow>();
    YSmartPtr<HVFXController> controller;
};

} // namespace hvfx_test
