#pragma once
// What the main window's reload benchmarks share: a home of their own, a dispatcher started as
// the program starts it, 10,000 stored VNC entries, and the server list's controller over them
// with its frame set; each benchmark lays out its own table or grid before the scanner is set.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListView.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "bench/main/BenchSmoke.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace halvane::bench {

// The stored entries: 10,000, or a tenth as many in a smoke run, which only sees that the reloads run.
inline int serverListReloadEntries()
{
    return smokeRun() ? 1000 : 10000;
}

class ServerListReloadDelegate : public HVServerListViewControllerDelegate {
public:
    HVServerListView* serverListView() override { return model; }
    void serverListDidChangeSelection(HVServerListViewController*, YArray*) override {}
    YSmartPtr<HVServerListView> model;
};

struct ServerListReloadFixture {
    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVDispatcher> dispatcher;
    ServerListReloadDelegate delegate;
    YSmartPtr<HVServerListViewController> list;
    YSmartPtr<YArray> entries;

    static YSmartPtr<YString> text(const std::string& utf8) { return YString::stringWithUTF8String(utf8.c_str()); }

    // homeName names the temporary home's folder; layOut sets up the table or the grid.
    ServerListReloadFixture(const char* homeName, const std::function<void(HVServerListViewController*)>& layOut)
    {
        // A home of its own: the entries are written into its data folder.
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + homeName +
                              "-XXXXXX";
        const std::string home = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const std::string folder = std::string(name) == "HOME" ? home : home + "/" + name;
            std::filesystem::create_directories(folder);
            setenv(name, folder.c_str(), 1);
        }
        fake = HVFakeBackend::install();
        HVAppSettingsController::registerDefaults(YAppSettings::sharedSettings());
        dispatcher = HVDispatcher::instance();
        const char* argv[] = {"halvane"};
        dispatcher->init(1, argv);
        HVServerList* serverList = dispatcher->serverList();
        const int count = serverListReloadEntries();
        for (int i = 0; i < count; ++i) {
            const int n = (i * 7919) % count;
            YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
                text("connectionTypeVNC"), text("Computer " + std::to_string(n)),
                text("10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1)));
            serverList->saveServer(entry);
        }
        // The model is made after the entries, so that saving them reloads no view.
        delegate.model = YMake<HVServerListView>(serverList);
        list = YMake<HVServerListViewController>();
        list->setDelegate(&delegate);
        list->view()->setFrame(YRect{0, 0, 900, 600});
        layOut(list.get());
        list->setScanner(serverList->allServersScanner().get());
        entries = list->currentScannerView()->servers();
    }
};

} // namespace halvane::bench
