/*
 * Drives the Linux platform helper through its public calls and checks what comes out at its
 * edges: fake screens and alerts, a recorded xdg-open, captured log lines, the shared updater and
 * a private session bus. The fixture gives each test a new helper and installs the fake backend
 * before the test body runs. Work handed to other processes finishes later, so those tests wait
 * for recorded calls or pump the run loop until a condition holds. Settings, the updater and the
 * PATH variable belong to the whole process, so a test that changes them puts them back before it
 * ends.
 */
#include "Client/Desktop/Sources/Shell/HVPlatformHelperLinux.h"

#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FileManagerPeer.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/RecordingXdgOpen.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Image/YPNGWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace halvane::test;

namespace {

// Shortens the many text arguments below. The result is a temporary smart pointer, so a call such
// as str("x").get() may use the raw pointer only within the same full expression.
YSmartPtr<YString> str(const char* text) { return YString::stringWithUTF8String(text); }
// A null text becomes "<null>", so a missing answer fails a comparison with a readable message
// instead of dereferencing null.
std::string utf8(const YString* text) { return text ? std::string(text->UTF8String()) : std::string("<null>"); }

// googletest builds a new fixture for each test, so image caches and the resource folder set on
// helper_ in one test do not reach the next.
class PlatformHelperTest : public testing::Test {
protected:
    // Runs after the fixture's constructor, which has already built helper_. The fake is therefore
    // in place for calls made in a test body, but not yet while helper_ is being constructed.
    void SetUp() override { fake_ = HVFakeBackend::install(); }
    YSmartPtr<HVFakeBackend> fake_;
    // Built directly with YMake, so it is a different object from the shared one that
    // HVPlatformHelper::instance() returns.
    YSmartPtr<HVPlatformHelperLinux> helper_ = YMake<HVPlatformHelperLinux>();
};

} // namespace

TEST_F(PlatformHelperTest, IsTheRegisteredHelperAndTellsItsIdentityAndVersions)
{
    // The shared instance is asked for through the base class. The cast below proves that the
    // Linux helper is the one registered there.
    YSmartPtr<HVPlatformHelper> shared = HVPlatformHelper::instance();
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(YCast<HVPlatformHelperLinux>(shared.get()), nullptr);
    EXPECT_EQ(utf8(helper_->platformCode().get()), "hv-m");
    EXPECT_EQ(utf8(helper_->bundleIdentifier().get()), "org.halvane.Halvane");
    // The full version must be composed of the other two: a short version 1.2 with build 34 has to
    // read "1.2 (34)".
    EXPECT_EQ(utf8(helper_->versionString().get()),
              utf8(helper_->shortVersion().get()) + " (" + utf8(helper_->buildNumber().get()) + ")");
    EXPECT_EQ(utf8(helper_->shortVersion().get()), HALVANE_APP_VERSION);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // Without a match it yields npos, not 0.
    EXPECT_EQ(utf8(helper_->systemVersion().get()).rfind("Linux_", 0), 0u);
    EXPECT_EQ(helper_->twinApplicationFolder(), nullptr);
}

TEST_F(PlatformHelperTest, ScreenSizesRoundOutwardsAndNoScreenGivesZero)
{
    // The main screen 1280.4 x 800.2 with a 30.6-point panel at the top: in bottom-left points
    // the visible frame starts at y 0 and is 769.6 high.
    fake_->setScreens({HVScreen{YRect{0, 0, 1280.4, 800.2}, YRect{0.6, 30.6, 1279.3, 769.6}, 2}});
    // Fractions go up to the next whole number so that no part of the screen is lost: 1280.4 gives
    // 1281 and 800.2 gives 801.
    HVIntegerSize size = helper_->mainScreenSize();
    EXPECT_EQ(size.width, 1281);
    EXPECT_EQ(size.height, 801);
    // The helper turns the top-left frame into bottom-left coordinates: 800.2 - 30.6 - 769.6
    // leaves y at 0. The left edge 0.6 moves out to 0, the right edge 0.6 + 1279.3 = 1279.9 moves
    // out to 1280, and the height 769.6 becomes 770.
    HVIntegerRect visible = helper_->mainScreenVisibleFrame();
    EXPECT_EQ(visible.x, 0);
    EXPECT_EQ(visible.y, 0);
    EXPECT_EQ(visible.width, 1280);
    EXPECT_EQ(visible.height, 770);
    EXPECT_DOUBLE_EQ(helper_->mainScreenScale(), 2);
    EXPECT_DOUBLE_EQ(helper_->contentScale(), 2);

    // Without a screen the sizes are zero but the scale stays 1, so a caller that divides by the
    // scale does not divide by zero.
    fake_->setScreens({});
    EXPECT_EQ(helper_->mainScreenSize().width, 0);
    EXPECT_EQ(helper_->mainScreenSize().height, 0);
    EXPECT_EQ(helper_->mainScreenVisibleFrame().width, 0);
    EXPECT_DOUBLE_EQ(helper_->mainScreenScale(), 1);
}

TEST_F(PlatformHelperTest, AlertsAnswerOneAndZeroAndEscapeTakesTheAlternateButton)
{
    // The capture must exist before the alerts run, because the debug line about the cancel button
    // is checked after all three.
    LogCapture log;
    // The queue holds button indexes while runAlert answers the other way round: index 0, the
    // default button, gives 1, and index 1, the alternate button, gives 0.
    fake_->queueAlertAnswer(0);
    EXPECT_EQ(helper_->runAlert(str("Title").get(), str("Message").get(), str("Delete").get(), str("Cancel").get(), 0), 1);
    fake_->queueAlertAnswer(1);
    EXPECT_EQ(helper_->runAlert(str("Title").get(), str("Message").get(), str("Delete").get(), str("Cancel").get(), 0), 0);
    // An empty queue answers Escape, which the alternate button takes.
    EXPECT_EQ(helper_->runAlert(str("Title").get(), str("Message").get(), str("Delete").get(), str("Cancel").get(), 0), 0);
    // An assertion that stops the test, since back() on an empty list would be undefined.
    ASSERT_EQ(fake_->alerts().size(), 3u);
    const HVFakeAlertRecord& alert = fake_->alerts().back();
    EXPECT_EQ(alert.message, "Title");
    EXPECT_EQ(alert.informative, "Message");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    // Escape is bound to index 1, the position of "Cancel" in the button list. That is why the
    // unanswered alert above returned 0.
    EXPECT_EQ(alert.escapeIndex, 1);
    EXPECT_TRUE(log.contains("HVPlatformHelper", kYLogLevelDebug, "setting up cancel button crutch."));

    // Clears the lines of the earlier alerts, otherwise the check below that no "crutch" line was
    // written would find the old one.
    log.clear();
    // With no button texts the alert gets a single "OK". The queue is still empty, so this is
    // Escape again, and with no alternate button the answer is 1.
    EXPECT_EQ(helper_->runAlert(str("Title").get(), str("Message").get(), nullptr, nullptr, 0), 1);
    EXPECT_EQ(fake_->alerts().back().buttons, (std::vector<std::string>{"OK"}));
    EXPECT_FALSE(log.contains("HVPlatformHelper", kYLogLevelDebug, "crutch"));
}

TEST_F(PlatformHelperTest, WebPagesAndHelpReachTheDesktopWithTheirTextEncoded)
{
    RecordingXdgOpen xdgOpen;
    LogCapture log;
    // The blank, the semicolon and the $(...) must arrive unchanged. The last check of this test
    // relies on the command in this address never having been run.
    helper_->openURL(str("https://example.org/a b?c=1;$(touch x)").get());
    // A null address starts nothing and only logs, so it adds no entry to the five expected calls.
    helper_->openURL(nullptr);
    EXPECT_TRUE(log.contains("HVPlatformHelper", kYLogLevelWarn, "no URL."));
    // The topic goes into the query, so "&" has to become %26 and "#" has to become %23. Left as
    // it is, "#" would begin a fragment and cut the topic short.
    helper_->openHelp(str("keys & shortcuts#top").get());
    helper_->openHelp(nullptr);
    // The same encoding for a search: "+" becomes %2B, since many servers read a bare plus in a
    // query as a blank. "a+b&c=d" arrives as a%2Bb%26c%3Dd.
    helper_->searchHelp(str("a+b&c=d").get());
    // Searching for nothing opens the bare help address, without "?search=". It is the first of
    // the two base addresses counted at the end.
    helper_->searchHelp(nullptr);
    std::string base = std::string(HVPlatformHelperLinux::kWebServer) + "/halvane-mac/help/";
    // Help without a topic is the program's own page, a file of its resources.
    const std::string page = "file://" + helper_->resourceFolder() + "/help.html";
    std::vector<std::string> expected = {"https://example.org/a b?c=1;$(touch x)",
                                         base + "dyn-index.html/dyn-index.html?keys%20%26%20shortcuts%23top", page,
                                         base + "?search=a%2Bb%26c%3Dd", base};
    // The opens run as separate processes and may be recorded in any order, so the expected list
    // is sorted and does not depend on their timing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(xdgOpen.waitForCalls(5), expected);
    // Reads the real page from the resource folder, so the check fails if the file address above
    // names a page that was not put there.
    std::ifstream shown(helper_->resourceFolder() + "/help.html");
    std::string text((std::istreambuf_iterator<char>(shown)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<title>Halvane Help</title>"), std::string::npos);
    // A folder's blank is encoded in the file address; without the page the web help opens.
    const std::string spaced = testHome() + "/my resources";
    // A folder with a blank in its name, made inside the test home. The helper must write the
    // blank as %20 in the file address it passes on.
    ASSERT_EQ(mkdir(spaced.c_str(), 0700), 0);
    std::ofstream(spaced + "/help.html") << "<title>Halvane Help</title>";
    helper_->setResourceFolder(spaced);
    helper_->openHelp(nullptr);
    // This folder was never created, so there is no help.html and openHelp has to fall back to the
    // web address.
    helper_->setResourceFolder(testHome() + "/none");
    helper_->openHelp(nullptr);
    // The recorder still holds the five earlier calls, so seven in total means that both new ones
    // have arrived.
    const std::vector<std::string> calls = xdgOpen.waitForCalls(7);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "file://" + testHome() + "/my%20resources/help.html"), 1);
    // Two, because searchHelp(nullptr) opened this address earlier and the missing page has now
    // opened it again.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), base), 2);
    // The address was one argument: no shell ran the command substitution.
    EXPECT_NE(access((testHome() + "/x").c_str(), F_OK), 0);
}

// The feedback and social pages open only from an https address set in the settings; with none
// (the default) or another scheme nothing opens and the page reports no address.
TEST_F(PlatformHelperTest, TheProjectPagesOpenOnlyTheirConfiguredHttpsAddress)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    ASSERT_NE(settings, nullptr);
    RecordingXdgOpen xdgOpen;
    // Ties each settings key to the page it configures and to the member function that opens the
    // page, so one loop body covers all three.
    const struct {
        const char* key;
        HVWebPage page;
        void (HVPlatformHelperLinux::*open)();
    } pages[] = {{"HVSupportURL", HVWebPage::support, &HVPlatformHelperLinux::openSupportPage},
                 {"HVMicroblogURL", HVWebPage::microblog, &HVPlatformHelperLinux::openMicroblogPage},
                 {"HVSocialNetworkURL", HVWebPage::socialNetwork, &HVPlatformHelperLinux::openSocialNetworkPage}};
    const struct {
        const char* setting;
        bool taken;
    } addresses[] = {{"https://www.halvane.org/feedback?from=app", true},
                     {"http://www.halvane.org/feedback", false},
                     {"file:///usr/share/applications/evil.desktop", false},
                     {"https://", false},
                     {"", false}};
    std::string expected;
    for (const auto& page : pages) {
        // Nothing is configured yet, so the page has no address. The open call that follows must
        // start nothing, or the final count of calls would be wrong.
        EXPECT_EQ(helper_->webPageAddress(page.page), nullptr) << page.key;
        ((*helper_).*page.open)();
        for (const auto& address : addresses) {
            // The helper already exists when the setting changes, so it has to read the setting at
            // the time of the call and not keep a copy from its construction.
            settings->setObjectForKey(str(address.setting).get(), str(page.key).get());
            EXPECT_EQ(helper_->webPageAddress(page.page) != nullptr, address.taken) << page.key << " " << address.setting;
            // A new capture for every address, so the line found below belongs to this open and
            // not to an earlier one.
            LogCapture log;
            ((*helper_).*page.open)();
            // For a refused address the proof comes at the end, where an extra opened page would
            // show up in the recorded calls.
            if (!address.taken) continue;
            expected += std::string(address.setting) + "\n";
            EXPECT_TRUE(log.contains("HVPlatformHelper", kYLogLevelDebug,
                                     std::string("opening \"") + address.setting + "\"."));
        }
        // Removes the key so that the settings, which are shared by the process, are back at their
        // default for later tests.
        settings->removeObjectForKey(str(page.key).get());
    }
    // Three pages with one accepted address each make exactly three identical calls.
    EXPECT_EQ(xdgOpen.waitForCalls(3), std::vector<std::string>(3, "https://www.halvane.org/feedback?from=app"));
}

// xdg-open may last as long as the browser it started: the helper does not wait for it, and
// tells its caller only whether it started; a later failure is logged.
TEST_F(PlatformHelperTest, TheBrowserIsStartedWithoutWaitingForIt)
{
    const std::string gate = testHome() + "/browser-gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    const std::string standIn = testHome() + "/lasting-xdg-open.py";
    std::ofstream(standIn) << "import sys\nopen(sys.argv[1], 'a').write(' '.join(sys.argv[2:]) + '\\n')\n"
                              "if sys.argv[2].endswith('fail'): sys.exit(1)\n"
                              "open('" << gate << "').read()\n";
    {
        RecordingXdgOpen xdgOpen(standIn);
        LogCapture log;
        // If the helper waited for the process, this call would never return, because the gate is
        // opened only further down.
        EXPECT_EQ(helper_->openURLInBrowser(str("https://example.org/lasting").get()), kYResultOK);
        // Its call came while it still runs: it waits on the gate, opened only now.
        EXPECT_EQ(xdgOpen.waitForCalls(1), std::vector<std::string>{"https://example.org/lasting"});
        { std::ofstream(gate) << "go"; }
        EXPECT_FALSE(log.contains("HVPlatformHelper", kYLogLevelWarn, "xdg-open"));

        // The result is still OK: the process did start, and its exit code 1 becomes known only
        // later, as a logged warning.
        EXPECT_EQ(helper_->openURLInBrowser(str("https://example.org/fail").get()), kYResultOK);
        // The warning is written when the end of the process is noticed, which needs the run loop,
        // hence the pumping with a limit instead of a direct check.
        EXPECT_TRUE(pumpUntil([&] {
            return log.contains("HVPlatformHelper", kYLogLevelWarn, "xdg-open could not open the address.");
        }, 30));
    }
    // Without xdg-open nothing starts, and the caller is told.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    // With no directory to search, xdg-open cannot be found and the start itself fails, so this
    // time the caller gets the failure at once.
    setenv("PATH", "/nonexistent", 1);
    LogCapture log;
    EXPECT_EQ(helper_->openURLInBrowser(str("https://example.org/none").get()), kYResultFail);
    // Restored straight after the call, because later tests in this process need PATH to find
    // their programs.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(log.contains("HVPlatformHelper", kYLogLevelWarn, "xdg-open did not start."));
    EXPECT_EQ(helper_->openURLInBrowser(nullptr), kYResultFail);
}

// Help asked for and no browser came: without xdg-open, or with one that fails, an alert says so
// and gives the page's address; a link opened otherwise is only logged.
TEST_F(PlatformHelperTest, HelpWithoutABrowserSaysSoWithTheAddress)
{
    const std::string failing = testHome() + "/failing-xdg-open.py";
    // Records its call and then exits with 3, so the process starts properly but reports that no
    // page was shown.
    std::ofstream(failing) << "import sys\nopen(sys.argv[1], 'a').write(' '.join(sys.argv[2:]) + '\\n')\nsys.exit(3)\n";
    {
        RecordingXdgOpen xdgOpen(failing);
        helper_->searchHelp(str("keys").get());
        // The alert appears only after the process has ended. The assertion stops the test here,
        // since the next lines read the last alert.
        ASSERT_TRUE(pumpUntil([&] { return !fake_->alerts().empty(); }, 30));
        EXPECT_EQ(fake_->alerts().back().message, "The web browser could not be started");
        EXPECT_NE(fake_->alerts().back().informative.find("/halvane-mac/help/?search=keys"), std::string::npos)
            << fake_->alerts().back().informative;
        // A link of another kind: the log only.
        LogCapture log;
        // The same failing program with an ordinary link, so the kind of request alone decides
        // between an alert and a log line.
        EXPECT_EQ(helper_->openURLInBrowser(str("https://example.org/fail").get()), kYResultOK);
        EXPECT_TRUE(pumpUntil([&] {
            return log.contains("HVPlatformHelper", kYLogLevelWarn, "xdg-open could not open the address.");
        }, 30));
        // Still the one alert from the search. It is checked after the warning was seen, when the
        // failure of the link has been handled.
        EXPECT_EQ(fake_->alerts().size(), 1u);
    }
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    // Here the start fails, so the alert is up as soon as the call returns and no pumping is
    // needed.
    helper_->openHelp(str("start").get());
    setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(fake_->alerts().size(), 2u);
    EXPECT_EQ(fake_->alerts().back().message, "The web browser could not be started");
    // The alert must carry the whole help address with its topic, so that the user can open it by
    // other means.
    EXPECT_NE(fake_->alerts().back().informative.find("dyn-index.html?start"), std::string::npos)
        << fake_->alerts().back().informative;
}

TEST_F(PlatformHelperTest, ModifierAndShortcutTextsFollowTheTable)
{
    // A modifier without a symbol or a display name comes back as the name it was asked by, as
    // "modifier_win" and "modifier_null" show.
    struct Case {
        const char* modifier;
        const char* display;
        const char* symbol;
    } cases[] = {{"modifier_shift", "Shift", "\u21E7 Shift"}, {"modifier_alt", "Alt", "\u2325 Alt"},
                 {"modifier_ctrl", "Ctrl", "\u2303 Ctrl"},    {"modifier_cmd", "Cmd", "\u2318 Cmd"},
                 {"modifier_win", "Win", "modifier_win"},     {"modifier_null", "modifier_null", "modifier_null"}};
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(helper_->modifierDisplayName(str(c.modifier).get()).get()), c.display) << c.modifier;
        EXPECT_EQ(utf8(helper_->modifierSymbolName(str(c.modifier).get()).get()), c.symbol) << c.modifier;
    }

    // The keys pressed here: every modifier bit by this keyboard's key, in the desktop's order
    // Ctrl, Alt, Shift, Super whatever the bits' order (Command and Windows are both Super).
    YSmartPtr<HVShortcutMapping> all = YMake<HVShortcutMapping>(0x1F, 0x0061, 0x0C, 0xFF09, true);
    // Five bits but only four names: Command and Windows share "Super", which must appear once.
    // The flag selects blanks between the names, and without it they are joined by "+".
    EXPECT_EQ(utf8(helper_->shortcutSourceText(all.get(), true).get()), "Ctrl Alt Shift Super A");
    EXPECT_EQ(utf8(helper_->shortcutSourceText(all.get(), false).get()), "Ctrl+Alt+Shift+Super+A");
    // Unlike the display names above, these are the keys to press here: left and right variants
    // share one name, and Command reads "Super".
    for (auto [modifier, local] : std::vector<std::pair<const char*, const char*>>{
             {"modifier_cmd", "Super"}, {"modifier_cmd_right", "Super"}, {"modifier_alt_right", "Alt"},
             {"modifier_ctrl", "Ctrl"}, {"modifier_shift", "Shift"}, {"modifier_win", "Super"}, {"modifier_null", "modifier_null"}})
        EXPECT_EQ(utf8(helper_->localModifierName(str(modifier).get()).get()), local) << modifier;
    EXPECT_EQ(utf8(helper_->shortcutTargetText(all.get(), true).get()), "Ctrl Cmd Tab");
    // The short target form joins symbols without any separator, so Ctrl and Cmd with Tab become
    // two signs followed directly by the key name.
    EXPECT_EQ(utf8(helper_->shortcutTargetText(all.get(), false).get()), "\u2303\u2318Tab");
    // No source modifiers, so the source is just "F1" with no separator in front. The target has
    // only the bit 0x10, which the short form writes as "W", giving "WF1".
    YSmartPtr<HVShortcutMapping> plain = YMake<HVShortcutMapping>(0, 0xFFBE, 0x10, 0xFFBE, true);
    EXPECT_EQ(utf8(helper_->shortcutSourceText(plain.get(), true).get()), "F1");
    EXPECT_EQ(utf8(helper_->shortcutTargetText(plain.get(), false).get()), "WF1");
}

namespace {

// Writes a square image of four bytes per pixel, so side 2 needs 16 bytes in rows of 8. The
// assertion inside leaves only this function, so after a failed encoding the test goes on without
// the file.
void writePNG(const std::string& path, int64_t side)
{
    std::vector<uint8_t> pixels(size_t(side * side * 4), 0x80);
    YPNGWriter::Pixels image;
    image.bytes = pixels.data();
    image.width = side;
    image.height = side;
    image.bytesPerRow = side * 4;
    YSmartPtr<YMutableData> data = YMutableData::data();
    ASSERT_EQ(YPNGWriter::writeOpaque(image, data.get()), 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data->bytes()), std::streamsize(data->length()));
}

} // namespace

TEST_F(PlatformHelperTest, ImagesLoadAtBothResolutionsWithTheUnderscoreNameAsFallback)
{
    std::string folder = testHome() + "/resources";
    mkdir(folder.c_str(), 0700);
    helper_->setResourceFolder(folder);
    // Every picture has its own width, so the width alone tells later which file was loaded: 2 or
    // 4 for toolbar, 3 or 6 for chat, 5 for lonely.
    writePNG(folder + "/toolbar.png", 2);
    writePNG(folder + "/toolbar@2x.png", 4);
    writePNG(folder + "/chat.png", 3);
    writePNG(folder + "/chat_2x.png", 6);
    writePNG(folder + "/lonely.png", 5);
    std::ofstream(folder + "/broken.png") << "not a picture";

    LogCapture log;
    // imageNamed does not load anything by itself: before loadImage the file exists but the answer
    // is null.
    EXPECT_EQ(helper_->imageNamed(str("toolbar").get()), nullptr);
    EXPECT_EQ(helper_->loadImage(str("toolbar").get()), 0);
    // chat has no "@2x" file, so its large image must come from "chat_2x.png".
    EXPECT_EQ(helper_->loadImage(str("chat").get()), 0);
    // The normal image is there but no large one under either name, so the result is -1. The
    // warning names the underscore form, the last one tried.
    EXPECT_EQ(helper_->loadImage(str("lonely").get()), -1);
    EXPECT_TRUE(log.contains("HVPlatformHelper", kYLogLevelWarn, "HIDPI image loading error: lonely_2x.png."));
    EXPECT_EQ(helper_->loadImage(str("missing").get()), -1);
    EXPECT_TRUE(log.contains("HVPlatformHelper", kYLogLevelWarn, "normal image loading error: missing.png."));
    // The file can be read but not decoded, which is logged differently from a missing file.
    EXPECT_EQ(helper_->loadImage(str("broken").get()), -1);
    EXPECT_TRUE(log.contains("HVPlatformHelper", kYLogLevelInfo, "loadImage(broken.png) failed in decodeImage()."));
    // This path leads back to the existing toolbar.png, so the refusal is due to the form of the
    // name and not to a missing file.
    EXPECT_EQ(helper_->loadImage(str("../resources/toolbar").get()), -1);

    helper_->setHiDPI(false);
    ASSERT_NE(helper_->imageNamed(str("toolbar").get()), nullptr);
    EXPECT_EQ(helper_->imageNamed(str("toolbar").get())->size().width, 2);
    // The normal image of lonely stays usable even though loadImage returned -1 for the missing
    // large one.
    EXPECT_EQ(helper_->imageNamed(str("lonely").get())->size().width, 5);
    helper_->setHiDPI(true);
    EXPECT_EQ(helper_->imageNamed(str("toolbar").get())->size().width, 4);
    EXPECT_EQ(helper_->imageNamed(str("chat").get())->size().width, 6);
    // In high resolution there is no fallback to the normal image, so a picture without a large
    // version gives null.
    EXPECT_EQ(helper_->imageNamed(str("lonely").get()), nullptr);
}

TEST_F(PlatformHelperTest, TheTestingChannelChecksItsFeedEveryHalfHour)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater();
    ASSERT_NE(updater, nullptr);
    std::string server = HVPlatformHelperLinux::kDownloadServer;
    settings->setObjectForKey(str("testing").get(), str("appcastChannel").get());
    // The constructor applies the channel. helper_ was built before the setting changed, so a new
    // helper is needed to show it, and that helper may be dropped at once because the updater
    // keeps the values.
    YMake<HVPlatformHelperLinux>();
    EXPECT_EQ(utf8(updater->appcastURL().get()), server + "/halvane/appcast-testing.xml");
    EXPECT_DOUBLE_EQ(updater->checkInterval(), 1800);
    EXPECT_TRUE(updater->autoCheck());
    // Only the exact text "testing" selects the testing feed: a capital letter or an empty text
    // gives the standard feed, checked once a day (86400 seconds) instead of every 1800.
    for (const char* other : {"standard", "Testing", ""}) {
        settings->setObjectForKey(str(other).get(), str("appcastChannel").get());
        helper_->applyAppcastChannel();
        EXPECT_EQ(utf8(updater->appcastURL().get()), server + "/halvane/appcast.xml") << other;
        EXPECT_DOUBLE_EQ(updater->checkInterval(), 86400) << other;
    }
    settings->removeObjectForKey(str("appcastChannel").get());
    // The updater is shared, so automatic checks are switched off again and cannot start during
    // later tests.
    updater->setAutoCheck(false);
}

// The feeds' server is a setting; an address that is not https keeps the product's own server.
TEST_F(PlatformHelperTest, TheDownloadServerSettingMovesTheFeedsOnlyToAnHttpsServer)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater();
    ASSERT_NE(updater, nullptr);
    const std::string server = HVPlatformHelperLinux::kDownloadServer;
    const struct {
        const char* setting;
        std::string feed;
    } cases[] = {
        {"https://127.0.0.1:4430", "https://127.0.0.1:4430/halvane/appcast.xml"},
        {"https://mirror.example/updates//", "https://mirror.example/updates/halvane/appcast.xml"},
        {"http://mirror.example", server + "/halvane/appcast.xml"},
        {"file:///tmp/feed", server + "/halvane/appcast.xml"},
        {"https://", server + "/halvane/appcast.xml"},
        {"", server + "/halvane/appcast.xml"},
    };
    for (const auto& row : cases) {
        settings->setObjectForKey(str(row.setting).get(), str("downloadServer").get());
        // Changing the setting does nothing by itself. The updater gets the new address only when
        // the channel is applied again.
        helper_->applyAppcastChannel();
        EXPECT_EQ(utf8(updater->appcastURL().get()), row.feed) << row.setting;
    }
    // Removing the key and applying once more also checks the default, and leaves the shared
    // updater pointing at the product's own server.
    settings->removeObjectForKey(str("downloadServer").get());
    helper_->applyAppcastChannel();
    EXPECT_EQ(utf8(updater->appcastURL().get()), server + "/halvane/appcast.xml");
    updater->setAutoCheck(false);
}

TEST_F(PlatformHelperTest, RevealFileAsksTheFileManagerOverTheSessionBus)
{
    HALVANE_REQUIRE(access("/usr/bin/dbus-daemon", X_OK) == 0 && access("/usr/bin/dbus-send", X_OK) == 0 &&
                        std::system("/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") == 0,
                    "dbus-daemon, dbus-send and Debian's python3-dbus and python3-gi");
    PrivateSessionBus bus;
    ASSERT_EQ(bus.start(), "");
    // Blank, "&" and "#" in the names check that the address is encoded both for the folder and
    // for the file.
    std::string folder = testHome() + "/shots & more";
    mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "/screen shot #1.png") << "png";

    {
        // Nobody owns the name yet: the bus refuses, after the helper returned, and the file's
        // folder is opened instead.
        RecordingXdgOpen xdgOpen;
        // 0 says only that the request was sent. The refusal arrives later, so the fallback has to
        // be awaited by pumping.
        EXPECT_EQ(helper_->revealFile(str((folder + "/screen shot #1.png").c_str()).get(), str(folder.c_str()).get()), 0);
        EXPECT_TRUE(halvane::test::pumpUntil([&] { return !xdgOpen.calls().empty(); }, 30));
        const std::string opened = xdgOpen.calls();
        EXPECT_EQ(opened.rfind("file:///", 0), 0u) << opened;
        // The line ends right after the folder's name, which proves that the folder was opened and
        // not the picture in it.
        EXPECT_NE(opened.find("/shots%20%26%20more\n"), std::string::npos) << opened;
    }

    // From here on a file manager owns the name on the bus, so the same request is answered there.
    FileManagerPeer peer;
    ASSERT_TRUE(peer.start());
    EXPECT_EQ(helper_->revealFile(str((folder + "/screen shot #1.png").c_str()).get(), str(folder.c_str()).get()), 0);
    std::string call = peer.nextCall();
    EXPECT_EQ(call.rfind("ShowItems file://", 0), 0u) << call;
    // "#1" must arrive as %231. The text "startup=" directly after the address shows that nothing
    // was appended to the file's name.
    EXPECT_NE(call.find("/shots%20%26%20more/screen%20shot%20%231.png startup="), std::string::npos) << call;
    // A file that does not exist is reported to the caller at once with -1, unlike the refusal by
    // the bus, which came after the return.
    EXPECT_EQ(helper_->revealFile(str((folder + "/missing.png").c_str()).get(), str(folder.c_str()).get()), -1);
    EXPECT_EQ(helper_->revealFile(nullptr, nullptr), -1);
}
