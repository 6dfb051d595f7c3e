// Login items on the XDG autostart folder of the test's home: entries written, found, rewritten
// and removed, checked by desktop-file-validate, and the change notification through inotify.

#include "ZoduDideruz/AppServices/YAutostartHelperMac.h"

#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YAutostartFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using appservices::test::readFile;
using appservices::test::runCommand;
using appservices::test::str;
using appservices::test::writeFile;
using halvane::test::testHome;

std::string autostartFolder()
{
    return testHome() + "/.config/autostart";
}

// File name to contents of every file in the folder.
std::map<std::string, std::string> folderContents()
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(autostartFolder(), error))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

std::vector<std::string> entryFiles()
{
    std::vector<std::string> names;
    for (const auto& [name, contents] : folderContents())
        names.push_back(name);
    return names;
}

// What desktop-file-validate says about the file, with its exit status; empty when it is valid.
std::string validatorComplaints(const std::string& file)
{
    std::string quoted = "'" + file + "'";
    std::string output = runCommand("desktop-file-validate " + quoted + " 2>&1; echo status=$?");
    return output == "status=0\n" ? std::string() : output;
}

std::string utf8Upper(const std::string& text)
{
    return appservices::test::utf8(str(text)->uppercaseString().get());
}

TEST(YAutostartHelperMac, AddsValidEntriesForAwkwardPathsAndFindsThemWithoutCase)
{
    HALVANE_REQUIRE_TOOL("desktop-file-validate");
    const std::string paths[] = {
        "/opt/Halvane/bin/halvane",
        "/home/user/My Apps/Halvane Viewer",
        "/tmp/quote\"s and 'apostrophes'/prog",
        "/tmp/100% sure/%f%%",
        "/tmp/back\\slash/$HOME/`date`/prog",
        "/tmp/Ünïcødé/программа",
        " /tmp/leading blank",
    };
    YSmartPtr<YAutostartHelperMac> helper = YMake<YAutostartHelperMac>();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::vector<std::string> before = entryFiles();
        ASSERT_TRUE(helper->addPath(str(path).get()));
        std::vector<std::string> after = entryFiles();
        ASSERT_EQ(after.size(), before.size() + 1);
        std::string added;
        for (const std::string& name : after)
            if (std::find(before.begin(), before.end(), name) == before.end()) added = name;
        std::string file = autostartFolder() + "/" + added;
        EXPECT_EQ(validatorComplaints(file), "");
        EXPECT_NE(readFile(file).find("\nX-Halvane-HideOnLaunch=true\n"), std::string::npos);

        EXPECT_TRUE(helper->containsPath(str(path).get()));
        EXPECT_TRUE(helper->containsPath(str(utf8Upper(path)).get()));
        EXPECT_FALSE(helper->containsPath(str(path + "x").get()));
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(helper->removePath(str(utf8Upper(path)).get()));
        EXPECT_FALSE(helper->containsPath(str(path).get()));
    }
    EXPECT_TRUE(entryFiles().empty());
}

TEST(YAutostartHelperMac, ApplicationTwiceGivesTwoEntriesAndRemovingTakesTheFirst)
{
    YSmartPtr<YAutostartHelperMac> helper = YMake<YAutostartHelperMac>();
    EXPECT_FALSE(helper->isApplicationAdded());
    EXPECT_FALSE(helper->removeApplication());
    ASSERT_TRUE(helper->addApplication());
    ASSERT_TRUE(helper->addApplication());
    std::vector<std::string> two = entryFiles();
    ASSERT_EQ(two.size(), 2u);
    std::string program = appservices::test::utf8(YSystemDirectories::instance()->executablePath().get());
    EXPECT_NE(readFile(autostartFolder() + "/" + two[0]).find(program), std::string::npos);

    EXPECT_TRUE(helper->removeApplication());
    EXPECT_EQ(entryFiles(), std::vector<std::string>{two[1]});
    EXPECT_TRUE(helper->isApplicationAdded());

    std::map<std::string, std::string> kept = folderContents();
    EXPECT_FALSE(helper->removePath(str("/no/such/program").get()));
    EXPECT_FALSE(helper->removePath(nullptr));
    EXPECT_EQ(folderContents(), kept);
}

TEST(YAutostartHelperMac, SetHideOnLaunchRewritesTheFoundEntryOnly)
{
    HALVANE_REQUIRE_TOOL("desktop-file-validate");
    fs::create_directories(autostartFolder());
    const std::string foreign = "# another program's entry\n[Desktop Entry]\nType=Application\nName=Other\n"
                                "Exec=/usr/bin/other --flag\nX-Halvane-HideOnLaunch=true\n";
    // Written by hand: a comment, a localised name, another group, no hide key yet.
    const std::string ours = "[Desktop Entry]\n# kept\nType=Application\nName=Halvane\nName[de]=Halvane\n"
                             "Exec=/opt/halvane/halvane --minimised\n\n[Desktop Action Quit]\nName=Quit\n"
                             "Exec=/opt/halvane/halvane --quit\n";
    writeFile(autostartFolder() + "/a-other.desktop", foreign);
    writeFile(autostartFolder() + "/b-halvane.desktop", ours);
    YSmartPtr<YAutostartHelperMac> helper = YMake<YAutostartHelperMac>();

    helper->setHideOnLaunch(str("/OPT/halvane/halvane").get(), false);
    std::string expected = "[Desktop Entry]\n# kept\nType=Application\nName=Halvane\nName[de]=Halvane\n"
                           "Exec=/opt/halvane/halvane --minimised\nX-Halvane-HideOnLaunch=false\n\n"
                           "[Desktop Action Quit]\nName=Quit\nExec=/opt/halvane/halvane --quit\n";
    EXPECT_EQ(readFile(autostartFolder() + "/b-halvane.desktop"), expected);
    helper->setHideOnLaunch(str("/opt/halvane/halvane").get(), true);
    std::string hidden = expected;
    hidden.replace(hidden.find("HideOnLaunch=false"), 18, "HideOnLaunch=true");
    EXPECT_EQ(readFile(autostartFolder() + "/b-halvane.desktop"), hidden);
    EXPECT_EQ(readFile(autostartFolder() + "/a-other.desktop"), foreign);

    std::map<std::string, std::string> kept = folderContents();
    helper->setHideOnLaunch(str("/usr/bin/missing").get(), false);
    EXPECT_EQ(folderContents(), kept);
    EXPECT_EQ(kept.size(), 2u);
}

TEST(YAutostartHelperMac, EntriesThatDoNotResolveAreLoggedSkippedAndKept)
{
    fs::create_directories(autostartFolder());
    const std::pair<const char*, std::string> broken[] = {
        {"binary.desktop", std::string("\x7f" "ELF\x00\x01/tmp/p", 11)},
        {"no-group.desktop", "Exec=/tmp/p\n"},
        {"other-group.desktop", "[Other Group]\nExec=/tmp/p\n"},
        {"no-exec.desktop", "[Desktop Entry]\nType=Application\nName=P\nTryExec=/tmp/p\n"},
        {"open-quote.desktop", "[Desktop Entry]\nExec=\"/tmp/p\n"},
        {"field-code.desktop", "[Desktop Entry]\nExec=%f /tmp/p\n"},
        {"bad-escape.desktop", "[Desktop Entry]\nExec=/tmp/p\\q\n"},
        {"stray-line.desktop", "[Desktop Entry]\nthis is no key\nExec=/tmp/p\n"},
        {"empty.desktop", ""},
    };
    for (const auto& [name, contents] : broken)
        writeFile(autostartFolder() + "/" + name, contents);
    writeFile(autostartFolder() + "/notes.txt", "[Desktop Entry]\nExec=/tmp/p\n");
    std::map<std::string, std::string> kept = folderContents();

    halvane::test::LogCapture log;
    YSmartPtr<YAutostartHelperMac> helper = YMake<YAutostartHelperMac>();
    EXPECT_FALSE(helper->containsPath(str("/tmp/p").get()));
    EXPECT_FALSE(helper->removePath(str("/tmp/p").get()));
    helper->setHideOnLaunch(str("/tmp/p").get(), false);
    EXPECT_EQ(folderContents(), kept);
    for (const auto& [name, contents] : broken) {
        SCOPED_TRACE(name);
        std::string tail = std::string(", loginItem = \"") + autostartFolder() + "/" + name + "\".";
        bool found = false;
        for (const auto& record : log.records())
            found |= record.tag == "YAutostartLS" && record.level == 3 &&
                     record.message.rfind("error: LSSharedFileListItemResolve(", 0) == 0 &&
                     record.message.find(" returns -") != std::string::npos &&
                     record.message.size() > tail.size() &&
                     record.message.compare(record.message.size() - tail.size(), tail.size(), tail) == 0;
        EXPECT_TRUE(found);
    }
    EXPECT_FALSE(log.contains("YAutostartLS", 3, "notes.txt"));

    // A good entry after the broken ones is still found.
    ASSERT_TRUE(helper->addPath(str("/tmp/p").get()));
    EXPECT_TRUE(helper->removePath(str("/tmp/p").get()));
    EXPECT_EQ(folderContents(), kept);
}

TEST(YAutostartHelperMac, AnAutostartFolderThatCannotHoldEntriesAddsNothing)
{
    writeFile(autostartFolder(), "a regular file where the folder should be");
    YSmartPtr<YAutostartHelperMac> helper = YMake<YAutostartHelperMac>();
    EXPECT_FALSE(helper->addPath(str("/opt/halvane/halvane").get()));
    EXPECT_FALSE(helper->addApplication());
    EXPECT_EQ(readFile(autostartFolder()), "a regular file where the folder should be");
    EXPECT_FALSE(helper->containsPath(str("/opt/halvane/halvane").get()));

    // A configuration folder below a regular file cannot be made at all.
    std::string blocked = testHome() + "/blocked";
    writeFile(blocked, "x");
    setenv("XDG_CONFIG_HOME", (blocked + "/config").c_str(), 1);
    YSmartPtr<YAutostartHelperMac> below = YMake<YAutostartHelperMac>();
    EXPECT_FALSE(below->addPath(str("/opt/halvane/halvane").get()));
    EXPECT_EQ(readFile(blocked), "x");
}

class ChangeListener : public YObject {
public:
    void changed(YNotification* notification)
    {
        ++calls;
        sender = notification->sender();
        userInfo = notification->userInfo();
        onMainThread = std::this_thread::get_id() == mainThread;
    }
    std::thread::id mainThread = std::this_thread::get_id();
    int calls = 0;
    YObject* sender = reinterpret_cast<YObject*>(1);
    YDictionary* userInfo = reinterpret_cast<YDictionary*>(1);
    bool onMainThread = false;
};

TEST(YAutostartHelperMac, AnEntryCopiedInByAnotherProcessPostsOneChange)
{
    fs::create_directories(autostartFolder());
    std::string outside = testHome() + "/other.desktop";
    writeFile(outside, "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n");
    YSmartPtr<YAutostartHelperMac> helper = YMake<YAutostartHelperMac>();
    YSmartPtr<ChangeListener> listener = YMake<ChangeListener>();
    YSmartPtr<YNotificationCenter> center = YNotificationCenter::defaultCenter();
    YSmartPtr<YString> name = str(YAutostartHelperMac::kItemsChangedNotification);
    center->addObserver(YMakeSelectorMethod(listener.get(), &ChangeListener::changed).get(), name.get(), nullptr);

    ASSERT_EQ(std::system(("cp '" + outside + "' '" + autostartFolder() + "/'").c_str()), 0);
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return listener->calls >= 1; }));
    halvane::test::pumpPending();
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(listener->sender, nullptr);
    EXPECT_EQ(listener->userInfo, nullptr);
    EXPECT_TRUE(listener->onMainThread);
    EXPECT_TRUE(helper->containsPath(str("/usr/bin/other").get()));

    // The helper's own change is announced the same way.
    ASSERT_TRUE(helper->addPath(str("/opt/halvane/halvane").get()));
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return listener->calls >= 2; }));
    center->removeObserver(listener.get(), nullptr, nullptr);
}

TEST(YAutostartHelperMac, WatchingBeginsWhenTheHelperMakesTheFolder)
{
    fs::remove_all(testHome() + "/.config");
    YSmartPtr<YAutostartHelperMac> helper = YMake<YAutostartHelperMac>();
    YSmartPtr<ChangeListener> listener = YMake<ChangeListener>();
    YSmartPtr<YNotificationCenter> center = YNotificationCenter::defaultCenter();
    center->addObserver(YMakeSelectorMethod(listener.get(), &ChangeListener::changed).get(),
                        str(YAutostartHelperMac::kItemsChangedNotification).get(), nullptr);
    ASSERT_TRUE(helper->addPath(str("/opt/halvane/halvane").get()));
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return listener->calls >= 1; }));
    center->removeObserver(listener.get(), nullptr, nullptr);
}

} // namespace
