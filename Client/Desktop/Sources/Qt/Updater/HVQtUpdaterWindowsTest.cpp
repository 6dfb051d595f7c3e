// The updater's windows on Qt with the real updater and its scripted feed server: a newer build
// brings up the offer window, whose release notes are shown without their script and without
// loading anything, and whose install button opens the package's address in the browser (a
// recording xdg-open first on PATH); the status window of a check. Screenshots of both.

#include "Client/Desktop/Sources/Qt/Updater/HVQtUpdaterWindows.h"
#include "Client/Desktop/Sources/Qt/Updater/HVQtUpdaterDialogController.h"

#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/RecordingXdgOpen.h"
#include "ZoduDideruz/AppServices/Updater/UpdaterSigning.h"
#include "ZoduDideruz/AppServices/Updater/UpdaterTestSupport.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QImage>
#include <QPushButton>
#include <QTextBrowser>
#include <QWidget>

#include <gtest/gtest.h>

using namespace halvane::test;
using namespace halvane::test::updater;

namespace {

// Each test gets its own feed server, dialog controller and updater. The installed build is 1199,
// so the build number a test serves decides whether there is an offer.
class QtUpdaterWindows : public testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApplication();
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_TRUE(Signer::shared().ready());
        server_ = startUpdateServer("qt-updater", true);
        ASSERT_TRUE(server_);
        // A skipped version remembered from an earlier run must not influence the outcome here.
        YAppSettings::sharedSettings()->removeObjectForKey(str("skippedUpdateVersion"));
        dialogs_ = YMake<HVQtUpdaterDialogController>();
        // The controller and the updater refer to each other, so the controller is made first,
        // handed to the updater, and then told about it.
        updater_ = YMake<YUpdater>(dialogs_.get());
        dialogs_->setUpdater(updater_);
        updater_->setAppcastURL(str(url(*server_, "/files/feed.xml")));
        updater_->setApplicationInfo(str("Halvane"), str("1.9"), 1199);
        updater_->setDownloadFolderName(str("Halvane Zull"));
        // The same key pair signs the package in serveOffer, so the signature in the feed matches
        // the key the updater holds.
        updater_->setPublicKey(str(Signer::shared().publicKey()));
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT stopped SetUp early, in which case there is no updater
        // yet.
        if (updater_) updater_->cancelAllOperations();
    }

    // Publishes the package, the notes and a feed with one item. Length and signature are computed
    // from the very bytes served: for build 1200 the package is "package of 1200", so the length
    // is 15. Call it before checkForUpdates, or the check finds no feed.
    void serveOffer(int build, const std::string& notes)
    {
        const std::string package = "package of " + std::to_string(build);
        serve(*server_, "package.bin", package);
        serve(*server_, "notes.html", notes);
        serve(*server_, "feed.xml",
              "<rss xmlns:sparkle=\"urn:test:sparkle\"><channel><item><sparkle:releaseNotesLink>" +
                  url(*server_, "/files/notes.html") + "</sparkle:releaseNotesLink><enclosure url=\"" +
                  url(*server_, "/files/package.bin") + "\" length=\"" + std::to_string(package.size()) +
                  "\" sparkle:version=\"" + std::to_string(build) +
                  "\" sparkle:shortVersionString=\"2.0\" sparkle:dsaSignature=\"" +
                  Signer::shared().sign(package) + "\"/></item></channel></rss>");
    }

    bool requested(const std::string& path) const
    {
        // A plain substring search over the logged request lines, so a file name is enough to
        // match.
        for (const std::string& line : requests(*server_))
            if (line.find(path) != std::string::npos) return true;
        return false;
    }

    // Members are destroyed in reverse order: the updater goes before the dialogs it uses, and
    // both before the server.
    halvane::test::tls::TrustTestCA trust_;
    std::unique_ptr<TestDaemon> server_;
    YSmartPtr<HVQtUpdaterDialogController> dialogs_;
    YSmartPtr<YUpdater> updater_;
};

} // namespace

TEST(QtUpdaterRegistration, TheQtDialogsAreTheUpdatersInterface)
{
    // Looks the controller up by its interface name, without the fixture, so it passes only if the
    // Qt class has been registered for that name.
    YSmartPtr<YObject> shared =
        YClassFactory::sharedFactory()->sharedInstance(true, YUpdaterUIController::kClassName);
    EXPECT_TRUE(YCastPtr<HVQtUpdaterDialogController>(shared.get()));
}

TEST_F(QtUpdaterWindows, ANewerBuildShowsTheOfferWhoseInstallOpensThePackageInTheBrowser)
{
    // Must exist before the install button is clicked, so that the recording command is the one
    // found.
    RecordingXdgOpen xdgOpen;
    // The notes carry a script, a remote image and a link. The script's text and the image's
    // address are what the checks below look for.
    serveOffer(1200, "<h2>What is new</h2><p>Faster <b>screens</b>.</p>"
                     "<script>document.write('SCRIPTED')</script>"
                     "<img src=\"" +
                         url(*server_, "/files/tracker.png") +
                         "\">"
                         "<p><a href=\"https://www.halvane.org/notes\">More</a></p>");
    updater_->checkForUpdates(false);
    // The window pointer is null until the offer is made, so it is tested first. Waiting for the
    // text as well matters because a visible window does not prove that the notes have arrived.
    ASSERT_TRUE(processQtUntil(
        [&] {
            return dialogs_->infoWindowMade() && dialogs_->infoWindowMade()->widget()->isVisible() &&
                   dialogs_->infoWindowMade()->notes()->toPlainText().contains("What is new");
        },
        kBound));
    HVQtUpdaterInfoWindow* info = dialogs_->infoWindowMade();
    QTextBrowser* notes = info->notes();
    EXPECT_TRUE(notes->isReadOnly());
    EXPECT_FALSE(notes->openLinks());
    EXPECT_FALSE(notes->toPlainText().contains("SCRIPTED"));
    EXPECT_FALSE(notes->toPlainText().contains("document.write"));
    // The notes' image is never fetched.
    processQtPending();
    EXPECT_FALSE(requested("tracker.png"));
    // Shows that the request log does record fetches, which gives the missing tracker.png its
    // meaning.
    EXPECT_TRUE(requested("notes.html"));
    const QImage shot = writeScreenshot(info->widget(), "updater-offer-window");
    EXPECT_FALSE(shot.isNull());

    info->installButton()->click();
    const std::string package = url(*server_, "/files/package.bin");
    // The command runs as a separate process, so its record may appear some time after the click.
    EXPECT_TRUE(processQtUntil([&] { return xdgOpen.calls().find(package) != std::string::npos; }, kBound))
        << xdgOpen.calls();
    EXPECT_FALSE(info->widget()->isVisible());
    EXPECT_EQ(updater_->state(), 0);
}

TEST_F(QtUpdaterWindows, AnInteractiveCheckWithNothingNewShowsTheStatusWindow)
{
    // The same build as the installed one, so there is nothing newer to offer.
    serveOffer(1199, "<p>Same</p>");
    updater_->checkForUpdates(false);
    // Relies on the state being 1 once checkForUpdates returns; with any other value this wait
    // would end at once.
    ASSERT_TRUE(processQtUntil([&] { return updater_->state() != 1; }, kBound));
    ASSERT_TRUE(dialogs_->statusWindowMade());
    QWidget* status = dialogs_->statusWindowMade()->widget();
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->windowTitle(), "Halvane Update");
    const QImage shot = writeScreenshot(status, "updater-status-window");
    EXPECT_FALSE(shot.isNull());
    // Closing the window ends the attempt like its button would.
    status->close();
    // close() goes through ReportingWidget::closeEvent, so the controller has been told before the
    // widget disappears.
    EXPECT_FALSE(status->isVisible());
}
