// The updater dialogs' logic against recording windows: the status window's states, the texts,
// the download sizes, the current window, the offer window's buttons and links, and the skipped
// build in the settings store (read back with Python's plistlib), with the real updater and the
// scripted server behind them.

#include "ZoduDideruz/AppServices/Updater/UpdaterSigning.h"
#include "ZoduDideruz/AppServices/Updater/UpdaterTestSupport.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterDialogController.h"

#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/TestHome.h"

#include <cstdio>

namespace {

using namespace halvane::test;
using namespace halvane::test::updater;

// Every call as a line, shared by the windows and the controller in the order they came.
using Journal = std::vector<std::string>;

// Null becomes "-", so an expectation can tell a button or size that was taken away from one with
// an empty text.
std::string text(const YString* value)
{
    return value ? utf8(value) : "-";
}

// Calls whose order matters go to the journal. Buttons, bar, percentage and size keep just their
// latest value, which look() and the fields expose, so the journal expectations stay free of them.
class RecordingStatusWindow : public YUpdaterStatusWindow {
public:
    explicit RecordingStatusWindow(Journal* journal) : journal_(journal) {}
    void setWindowTitle(const YString* title) override { add("windowTitle " + text(title)); }
    void bringForward() override { add("forward"); }
    void hide() override { add("hide"); }
    void center() override { add("center"); }
    void setTitle(const YString* title) override
    {
        // The parameter hides the field of the same name, hence this->; the line added below uses
        // the stored copy.
        this->title = text(title);
        add("title " + this->title);
    }
    void setLeftButton(const YString* title) override { left = text(title); }
    void setRightButton(const YString* title, YUpdaterStatusAction action) override
    {
        // Text and action together, so "Close cancel" is a button labelled "Close" that cancels.
        right = text(title) + (action == YUpdaterStatusAction::Update ? " update" : " cancel");
    }
    void setProgressBar(YUpdaterProgressBar mode) override
    {
        bar = mode == YUpdaterProgressBar::Hidden ? "hidden"
              : mode == YUpdaterProgressBar::Indeterminate ? "indeterminate"
                                                         : "determinate";
    }
    void setProgressValue(double value) override { percent = value; }
    void setSizeText(const YString* size) override { this->size = text(size); }

    // The buttons, bar and size text at a glance.
    std::string look() const { return left + " | " + right + " | " + bar + " | " + size; }

    std::string title, left, right, bar, size;
    // -1 means no progress value has been set, as real ones run from 0 to 100.
    double percent = -1;

private:
    void add(const std::string& call) { journal_->push_back("status " + call); }
    Journal* journal_;
};

// Journals each call, but for the notes only the fact that they came; their HTML is kept in
// changelogs, in order of arrival.
class RecordingInfoWindow : public YUpdaterInfoWindow {
public:
    explicit RecordingInfoWindow(Journal* journal) : journal_(journal) {}
    void setWindowTitle(const YString* title) override { add("windowTitle " + text(title)); }
    void bringForward() override { add("forward"); }
    void hide() override { add("hide"); }
    void center() override { add("center"); }
    void setTitle(const YString* title) override { add("title " + text(title)); }
    void setHint(const YString* hint) override { add("hint " + text(hint)); }
    void setButtonTitles(const YString* install, const YString* later, const YString* skip) override
    {
        add("buttons " + text(install) + ", " + text(later) + ", " + text(skip));
    }
    void setChangelog(const YString* html) override
    {
        changelog = text(html);
        changelogs.push_back(changelog);
        add("changelog");
    }

    std::string changelog;
    std::vector<std::string> changelogs;

private:
    void add(const std::string& call) { journal_->push_back("info " + call); }
    Journal* journal_;
};

// Supplies the four things the dialog logic leaves to the user-interface layer. The windows write
// into this object's journal through a plain pointer, so they must not be called once it is gone.
class RecordingDialogController : public YUpdaterDialogController {
public:
    Journal journal;
    // Second references with the recording type: the base class keeps its own windows private and
    // knows them only by their interface.
    YSmartPtr<RecordingStatusWindow> status;
    YSmartPtr<RecordingInfoWindow> info;
    std::vector<std::string> opened;
    int statusWindowsMade = 0;
    int infoWindowsMade = 0;

    // The journal's lines from `from` on that start with the prefix.
    std::vector<std::string> since(size_t from, const std::string& prefix = "") const
    {
        // rfind() with position 0 can match only at the very start of the line, and the empty
        // default prefix matches every line.
        std::vector<std::string> kept;
        for (size_t i = from; i < journal.size(); ++i)
            if (journal[i].rfind(prefix, 0) == 0) kept.push_back(journal[i]);
        return kept;
    }

protected:
    YSmartPtr<YUpdaterStatusWindow> makeStatusWindow() override
    {
        // Counted so that tests can prove a window is made once and reused.
        ++statusWindowsMade;
        status = YMake<RecordingStatusWindow>(&journal);
        return status;
    }
    YSmartPtr<YUpdaterInfoWindow> makeInfoWindow() override
    {
        ++infoWindowsMade;
        info = YMake<RecordingInfoWindow>(&journal);
        return info;
    }
    void activate() override { journal.push_back("activate"); }
    void openInBrowser(const YString* url) override { opened.push_back(text(url)); }
};

class UpdaterDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_TRUE(Signer::shared().ready());
        server_ = startUpdateServer("updater-dialogs", true);
        ASSERT_TRUE(server_);
        // Nothing skipped from an earlier test.
        YAppSettings::sharedSettings()->removeObjectForKey(str("skippedUpdateVersion"));
        dialogs_ = YMake<RecordingDialogController>();
        // The updater takes the controller when it is made, so the controller learns of its
        // updater only in the next step. Without that step the buttons would act on the shared
        // updater.
        updater_ = YMake<YUpdater>(dialogs_.get());
        dialogs_->setUpdater(updater_);
        updater_->setAppcastURL(str(url(*server_, "/files/feed.xml")));
        // Build 1199 is the baseline: a feed naming 1199 is up to date, 1200 and above are offers.
        updater_->setApplicationInfo(str("Halvane"), str("1.9"), 1199);
        updater_->setDownloadFolderName(str("Halvane Zull"));
        // The same signer signs the packages in serveOffer(), so this key matches their
        // signatures.
        updater_->setPublicKey(str(Signer::shared().publicKey()));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed SetUp, when there may be no updater yet.
        if (updater_) updater_->cancelAllOperations();
    }

    // Publishes a package, optional notes and a feed that agree with each other, all derived from
    // the build number. Build 1200 gives the body "package of 1200" and so length 15. Without
    // notes the feed has no notes link, and the updater shows "No release notes available."
    // instead.
    void serveOffer(int build, const std::string& notes = "")
    {
        const std::string package = "package of " + std::to_string(build);
        serve(*server_, "package.bin", package);
        std::string item = "<item>";
        if (!notes.empty()) {
            serve(*server_, "notes.html", notes);
            item += "<sparkle:releaseNotesLink>" + url(*server_, "/files/notes.html") + "</sparkle:releaseNotesLink>";
        }
        item += "<enclosure url=\"" + url(*server_, "/files/package.bin") + "\" length=\"" +
                std::to_string(package.size()) + "\" sparkle:version=\"" + std::to_string(build) +
                "\" sparkle:shortVersionString=\"2.0\" sparkle:dsaSignature=\"" + Signer::shared().sign(package) +
                "\"/></item>";
        serve(*server_, "feed.xml", "<rss xmlns:sparkle=\"urn:test:sparkle\"><channel>" + item + "</channel></rss>");
    }
    // Returns once the updater has left state 1, fetching the feed. Release notes may still be on
    // their way then, so tests that need them also call waitForNotes().
    void check(bool silent)
    {
        updater_->checkForUpdates(silent);
        // A fatal assertion in a helper leaves only the helper; the test itself goes on with its
        // next line.
        ASSERT_TRUE(pumpUntil([&] { return updater_->state() != 1; }, kBound));
    }
    void waitForNotes(const std::string& expected)
    {
        // The offer window may not exist yet, so both the condition and the failure message test
        // for it first.
        ASSERT_TRUE(pumpUntil([&] { return dialogs_->info && dialogs_->info->changelog == expected; }, kBound))
            << (dialogs_->info ? dialogs_->info->changelog : "no info window");
    }

    // Members are destroyed in reverse order: the updater goes first, then the dialogs, the server
    // and last the trust in its certificate authority.
    tls::TrustTestCA trust_;
    std::unique_ptr<TestDaemon> server_;
    YSmartPtr<RecordingDialogController> dialogs_;
    YSmartPtr<YUpdater> updater_;
};

// The status window through a check that finds nothing, an error and a download: its states,
// titles and buttons, one window made once and kept.
TEST_F(UpdaterDialogTest, StatusWindowStates)
{
    // The feed names the running build itself, so there is nothing to offer and the enclosure can
    // do without an address and signature.
    serve(*server_, "feed.xml",
          "<rss><channel><item><enclosure sparkle:version=\"1199\" sparkle:shortVersionString=\"1.9\"/></item>"
          "</channel></rss>");
    check(false);
    RecordingStatusWindow* status = dialogs_->status;
    ASSERT_TRUE(status);
    // Two notices, each with its own "activate". The window title comes before the first of them
    // because the window is made, and titled, before the application is activated.
    EXPECT_EQ(dialogs_->since(0), (Journal{"status windowTitle Halvane Update", "activate",
                                          "status title Retrieving information about latest update...",
                                          "status center", "status forward", "activate",
                                          "status title Halvane 1.9 (1199) is currently the newest version available",
                                          "status forward"}));
    EXPECT_EQ(status->look(), "- | Close cancel | hidden | -");

    // 9 stands for any state above 4 and must look exactly like 5.
    const std::pair<int32_t, const char*> states[] = {
        {0, "- | Cancel cancel | indeterminate | -"},
        {1, "- | Cancel cancel | determinate | Starting..."},
        {2, "Cancel | Update update | hidden | -"},
        {5, "- | Close cancel | hidden | -"},
        {9, "- | Close cancel | hidden | -"},
    };
    for (const auto& [state, look] : states) {
        dialogs_->setStatusState(state);
        EXPECT_EQ(status->look(), look) << state;
    }
    // Of these states only 2 writes a title, so its text is still there after 5 and 9.
    EXPECT_EQ(status->title, "Ready to update");

    // Remembers the journal's length, so since(mark) returns just the lines of the calls that
    // follow.
    size_t mark = dialogs_->journal.size();
    dialogs_->showError(2004);
    EXPECT_EQ(dialogs_->since(mark), (Journal{"activate", "status title Error: 2004", "status forward"}));
    EXPECT_EQ(status->look(), "- | Close cancel | hidden | -");
    mark = dialogs_->journal.size();
    dialogs_->showDownloading();
    EXPECT_EQ(status->title, "Downloading update...");
    EXPECT_EQ(status->look(), "- | Cancel cancel | determinate | Starting...");
    dialogs_->showReadyToInstall();
    EXPECT_EQ(status->title, "Ready to update");
    EXPECT_EQ(dialogs_->statusWindowsMade, 1);
    EXPECT_EQ(dialogs_->infoWindowsMade, 0);
    // Showing brings the window most recently brought forward.
    mark = dialogs_->journal.size();
    dialogs_->show();
    EXPECT_EQ(dialogs_->since(mark), (Journal{"activate", "status forward"}));
    // Closing the status window cancels.
    dialogs_->statusWindowWillClose();
    // Closing goes the same way as the "Cancel" button: the window is hidden, then the updater is
    // cancelled, which adds no line here.
    EXPECT_EQ(dialogs_->journal.back(), "status hide");
}

// Sizes of the progress: the size texts, the percentage, and an unknown or zero total.
TEST_F(UpdaterDialogTest, ProgressSizes)
{
    // Makes the status window; without one setProgress() returns at once.
    dialogs_->showDownloading();
    RecordingStatusWindow* status = dialogs_->status;
    ASSERT_TRUE(status);
    // The second and third cases sit on either side of the unit change: 1048575 bytes still read
    // "1024.0 KB", 1048576 read "1.0 MB". A total of 1000 bytes rounds up to "1.0 KB". The last
    // two have no usable total, so they expect an untouched percentage of -1.
    const struct {
        uint64_t received, total;
        const char* size;
        double percent;
        const char* bar;
    } cases[] = {
        {5242880, 10485760, "5.0 MB of 10.0 MB", 50, "determinate"},
        {1048575, 1073741824, "1024.0 KB of 1.00 GB", 1048575.0f * 100.0f / 1073741824.0f, "determinate"},
        {1048576, 1048576, "1.0 MB of 1.0 MB", 100, "determinate"},
        {0, 1000, "0.0 KB of 1.0 KB", 0, "determinate"},
        {3145728, UINT64_MAX, "3.0 MB", -1, "indeterminate"},
        {2048, 0, "2.0 KB", -1, "indeterminate"},
    };
    for (const auto& each : cases) {
        // Reset for each case, otherwise the value of an earlier one would hide that no percentage
        // was set.
        status->percent = -1;
        dialogs_->setProgress(each.received, each.total);
        EXPECT_EQ(status->size, each.size) << each.received;
        // Compared as floats because the controller computes in float and only then widens the
        // result.
        EXPECT_FLOAT_EQ(static_cast<float>(status->percent), static_cast<float>(each.percent)) << each.received;
        EXPECT_EQ(status->bar, each.bar) << each.received;
    }
}

// An offer opens the offer window (status hidden), "Loading..." only the first time; the notes
// arrive; "Remind later" and closing return to idle and remember nothing; links go to the
// browser; "Update" opens the package address there instead of replacing the program.
TEST_F(UpdaterDialogTest, OfferWindow)
{
    serveOffer(1200, "<p>What is new</p><a href=\"http://127.0.0.1/more\">more</a>");
    check(false);
    waitForNotes("<p>What is new</p><a href=\"http://127.0.0.1/more\">more</a>");
    // One journal for both windows shows the order between them: the status window is hidden
    // before the offer window is filled. The first "info changelog" is the "Loading..." page, the
    // last the real notes. The "activate" and "info forward" between them are the pair that show()
    // leaves.
    EXPECT_EQ(dialogs_->since(0),
              (Journal{"status windowTitle Halvane Update", "activate",
                       "status title Retrieving information about latest update...", "status center",
                       "status forward", "activate", "status hide", "info windowTitle Halvane Update",
                       "info title A new version of Halvane is available!",
                       "info hint Halvane 2.0 (1200) is now available, you have 1.9 (1199). Would you like to "
                       "download it now?",
                       "info buttons Update, Remind later, Skip this version", "info changelog", "info center", "info forward", "activate", "info forward", "info changelog"}));
    EXPECT_EQ(updater_->state(), 2);
    ASSERT_EQ(dialogs_->info->changelogs.size(), 2u);
    EXPECT_NE(dialogs_->info->changelogs[0].find(">Loading...</body>"), std::string::npos);
    dialogs_->linkActivated(str("http://127.0.0.1/more"));
    dialogs_->linkActivated(str("about:blank"));
    // One entry after two activations: the link without a host did not reach the browser.
    EXPECT_EQ(dialogs_->opened, std::vector<std::string>{"http://127.0.0.1/more"});

    dialogs_->infoWindowWillClose();
    EXPECT_EQ(dialogs_->journal.back(), "info hide");
    EXPECT_EQ(updater_->state(), 0);
    // Closing ended the attempt without marking build 1200 as skipped.
    EXPECT_EQ(dialogs_->skippedVersion(), 0);

    // A second offer in the same run keeps the last notes until new ones come.
    serveOffer(1201);
    const size_t mark = dialogs_->journal.size();
    // A silent check still opens the offer when the build is newer and not skipped.
    check(true);
    EXPECT_EQ(dialogs_->infoWindowsMade, 1);
    waitForNotes("No release notes available.");
    // A single line means the "Loading..." page was not set again on the reused window.
    EXPECT_EQ(dialogs_->since(mark, "info changelog").size(), 1u);
    EXPECT_EQ(dialogs_->info->changelogs.back(), "No release notes available.");
    // The reused window must show the new build, 1201, and not the 1200 it was made with.
    EXPECT_EQ(dialogs_->since(mark, "info hint"),
              std::vector<std::string>{"info hint Halvane 2.0 (1201) is now available, you have 1.9 (1199). Would "
                                       "you like to download it now?"});
    dialogs_->remindLaterAction();
    EXPECT_EQ(updater_->state(), 0);

    serveOffer(1202);
    check(false);
    // Drops the link opened earlier, so the next expectation sees only what "Update" opens.
    dialogs_->opened.clear();
    dialogs_->installAction();
    EXPECT_EQ(dialogs_->opened, std::vector<std::string>{url(*server_, "/files/package.bin")});
    // Back to idle: the package's address went to the browser and the updater did not go on to
    // download it.
    EXPECT_EQ(updater_->state(), 0);
    EXPECT_EQ(dialogs_->journal.back(), "info hide");
}

// "Skip this version" stores the build in the settings file at once; the next silent check of
// that build shows nothing, an interactive one offers it.
TEST_F(UpdaterDialogTest, SkipThisVersionIsStored)
{
    serveOffer(1200);
    check(false);
    dialogs_->skipAction();
    EXPECT_EQ(updater_->state(), 0);
    // Read through the controller first, then below from the file itself, which shows the value
    // was written out and not just held in memory.
    EXPECT_EQ(dialogs_->skippedVersion(), 1200);
    // The settings store's file (made by the first test that used it).
    const std::string settings = utf8(YUserDefaultsFile::standardDefaults()->path());
    const std::string stored =
        trimmed(runPython("import plistlib, sys\nprint(plistlib.load(open(sys.argv[1], \"rb\")).get(\"skippedUpdateVersion\"))",
                          [&] {
                              std::ifstream in(settings, std::ios::binary);
                              // The empty braces stand for the end iterator, so the vector takes
                              // every byte of the file; binary mode keeps them unchanged.
                              return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
                          }()));
    EXPECT_EQ(stored, "1200");

    const size_t mark = dialogs_->journal.size();
    check(true);
    EXPECT_EQ(updater_->state(), 0);
    // Not even the checking notice: a silent check of a skipped build leaves no trace in the
    // journal.
    EXPECT_TRUE(dialogs_->since(mark).empty());
    check(false);
    // An interactive check disregards the skipped build, so the same 1200 is offered again.
    EXPECT_EQ(updater_->state(), 2);
}

} // namespace
