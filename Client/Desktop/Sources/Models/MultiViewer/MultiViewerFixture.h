/*
 * Builds a fresh environment for each test and takes it down again. SetUp prepares the recordings,
 * the fake session and a server list on its own folders; a test then makes entries, passes them to
 * open, raises events on a fake session, calls settle, and reads the outcome through action,
 * status or the shared recording. The controller borrows the dispatcher and the list, so TearDown
 * closes and drops it while those members still exist.
 */
#pragma once
// The common fixture of the multi-viewer's tests: a server list in the test's home, the
// multi-viewer settings at their defaults, the recordings and the fake session installed, a
// recording dispatcher, and helpers that make entries and a started controller.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerConnection.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerController.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFakeSession.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerTestSupport.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace halvane::test::multiviewer {

class MultiViewerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        windowFactory_ = recordingFactory();
        FakeSession::install();
        // The counter is static because the test framework makes a new fixture object per test; it
        // gives "multiviewer-1", "multiviewer-2" and so on, so no test finds another's servers.
        static int lists = 0;
        const std::string data = testHome() + "/multiviewer-" + std::to_string(++lists);
        for (const char* folder : {"servers", "screenshots", "sshKeys", "deviceSettings"})
            std::filesystem::create_directories(data + "/" + folder);
        list_ = YMake<HVServerList>(text((data + "/servers").c_str()), nullptr, text((data + "/screenshots").c_str()),
                                    text((data + "/sshKeys").c_str()), text((data + "/deviceSettings").c_str()),
                                    nullptr, nullptr, nullptr, nullptr, keychain_.get());
        list_->start();
        app_ = list_->appSettings();
        // Values set explicitly, for instance by an earlier test, are removed first, so that the
        // defaults registered below are what gets read.
        for (const char* key : {"multiViewerGridItemWidth", "multiViewerSlideshowPeriod", "multiViewerShowServerInfo",
                                "multiViewerServerTitleType", "multiViewerShowUserIcon", "multiViewerImageQuality",
                                "multiViewerMoveMouseOnConnect"})
            app_->removeObjectForKey(text(key));
        HVAppSettingsController::registerDefaults(app_.get());
    }
    void TearDown() override
    {
        // The viewer is present just while there is something to close, hence the check. Pumping
        // after the controller is dropped lets work already queued finish before the members go.
        if (controller_ && controller_->viewer()) controller_->viewerWantsToClose();
        controller_ = nullptr;
        pumpPending();
    }

    // An entry the fake session serves ("fake." addresses), stored when asked.
    YSmartPtr<RFBServerSettings> entry(const char* type, const char* name, bool store = false,
                                       const char* address = nullptr)
    {
        // Without an address the name supplies one: "mac" becomes "fake.mac". An explicit address
        // needs the same prefix for the fake session to take the entry.
        const std::string where = address ? address : std::string("fake.") + name;
        YSmartPtr<RFBServerSettings> settings =
            RFBServerSettings::settingsWithType(text(type).get(), text(name).get(), text(where.c_str()).get());
        // The store is attached before saving, so the save already works with the recording
        // keychain and not with another one.
        settings->setCredentialStore(keychain_);
        if (store) list_->saveServer(settings);
        return settings;
    }
    YSmartPtr<RFBServerSettings> vnc(const char* name, bool store = false) { return entry("connectionTypeVNC", name, store); }
    YSmartPtr<RFBServerSettings> hvp(const char* name, bool store = false) { return entry("connectionTypeHVP", name, store); }

    // A started controller of the entries, its connections established.
    HVMultiViewerController* open(std::vector<YSmartPtr<RFBServerSettings>> entries)
    {
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (auto& settings : entries) array->addObject(settings.get());
        controller_ = YMake<HVMultiViewerController>(array.get(), list_.get(), &dispatcher_);
        // The factory has to be in place before start, which is when the window and grid get made.
        controller_->setClassFactory(windowFactory_);
        // A failed start returns the controller at once, without waiting for sessions that may
        // never come, so a test can examine it.
        if (!controller_->start()) return controller_.get();
        // Running out of time is not reported here; a test that depends on the sessions can ask
        // established itself.
        pumpUntil([&] { return established(); }, 10);
        return controller_.get();
    }
    // True as well for a controller with no connections, since the loop then finds nothing
    // missing.
    bool established() const
    {
        for (uint64_t i = 0; i < controller_->connections()->count(); ++i)
            if (!connection(int32_t(i))->remoteConnection()) return false;
        return true;
    }
    HVMultiViewerConnection* connection(int32_t index) const
    {
        YArray* connections = controller_->connections();
        // The unsigned conversion turns a negative index into a huge number, so this one
        // comparison turns away both -1 and an index past the end.
        return uint64_t(index) < connections->count()
                   ? YCastPtr<HVMultiViewerConnection>(connections->objectAtIndex(uint64_t(index)))
                   : nullptr;
    }
    FakeSession* session(int32_t index) const
    {
        HVMultiViewerConnection* item = connection(index);
        return item ? YCastPtr<FakeSession>(item->remoteConnection()) : nullptr;
    }
    // The index must be valid, as the connection is used unchecked; -1 means that no action is
    // stored.
    int32_t action(int32_t index) const
    {
        auto* value = YCastPtr<YNumber>(connection(index)->userInfo()->objectForKey(text("action")));
        return value ? value->intValue() : -1;
    }
    // The item's status as the grid last got it: "subtitle spinner icon".
    std::string status(int32_t index) const
    {
        // The space after the number keeps item 1 from matching the lines of item 10.
        const std::string prefix = std::to_string(index) + " ";
        auto value = [&](const char* what) {
            std::string call = recording().last(std::string(what) + " " + prefix);
            // For "subtitle 0 Connecting..." the offset is 8 + 1 + 2 = 11, which leaves
            // "Connecting...". The line must have been recorded before: with no match the text is
            // empty and substr throws.
            return call.substr(std::string(what).size() + 1 + prefix.size());
        };
        return value("subtitle") + " " + value("spinner") + " " + value("icon");
    }
    // Serves what the fake sessions raised.
    void settle() { pumpPending(); }

    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVServerList> list_;
    YSmartPtr<YAppSettings> app_;
    // Declared ahead of the controller, which holds its address, so it is also destroyed after it.
    RecordingDispatcher dispatcher_;
    // What the started controllers make their window and grid by: the recordings, unless a fixture
    // of the real windows leaves it null for the shared factory.
    YSmartPtr<YClassFactory> windowFactory_;
    YSmartPtr<HVMultiViewerController> controller_;
};

} // namespace halvane::test::multiviewer
