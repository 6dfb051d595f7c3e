// Redirected printers against a CUPS daemon of the test's own (its configuration, spool and
// queues in a temporary folder, reached through CUPS_SERVER): two queues whose backend keeps each
// job in a file, the first the default, and an instance of it that is not offered. The Python
// server of Tests/RDPPeer checks the announce data, prints through the first queue and compares
// the queue's file and lpstat's completed jobs; a create with no print server reachable fails.

#include "RDP/channels/RDPDRChannel.h"
#include "RDP/channels/RDPDRTestSupport.h"
#include "RDP/channels/printers/RDPPrinterDriverMac.h"

#include "RizuDuvadudova/YClassFactory.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

// A backend that writes the job to the file its device URI names ("halvanefile:/path").
constexpr const char* kRDPDevicePrinterTestBackend = "#!/bin/sh\n"
                                                     "[ $# -eq 0 ] && exit 0\n"
                                                     "out=\"${DEVICE_URI#halvanefile:}\"\n"
                                                     "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n";

class RDPDevicePrinterTest : public halvane::test::rdp::RDPDRPeerTest {
protected:
    void SetUp() override
    {
        RDPDRPeerTest::SetUp();
        for (const char* tool : {"cupsd", "lpadmin", "lpstat"}) HALVANE_REQUIRE_TOOL(tool);
        cups_ = std::make_unique<halvane::test::TestDaemon>("cups");
        const std::string dir = cups_->dir();
        chmod(dir.c_str(), 0755);
        const int port = halvane::test::freeLoopbackPort();
        std::filesystem::create_directories(dir + "/bin/backend");
        for (const char* part : {"daemon", "notifier", "filter", "monitor", "cgi-bin"})
            if (std::filesystem::exists(std::string("/usr/lib/cups/") + part))
                std::filesystem::create_symlink(std::string("/usr/lib/cups/") + part, dir + "/bin/" + part);
        cups_->writeFile("bin/backend/halvanefile", kRDPDevicePrinterTestBackend);
        chmod((dir + "/bin/backend/halvanefile").c_str(), 0700);
        chmod((dir + "/bin/backend").c_str(), 0755);
        chmod((dir + "/bin").c_str(), 0755);
        cups_->writeFile("cups-files.conf", "FileDevice Yes\nServerRoot " + dir + "\nServerBin " + dir + "/bin\nRequestRoot " +
                                                dir + "/spool\nTempDir " + dir + "/tmp\nCacheDir " + dir +
                                                "/cache\nStateDir " + dir + "/state\nErrorLog " + dir +
                                                "/error_log\nAccessLog " + dir + "/access_log\nPageLog " + dir +
                                                "/page_log\nSystemGroup root\n");
        cups_->writeFile("cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port) +
                                           "\nLogLevel debug\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                                           "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                           "<Policy default>\n<Limit All>\nOrder deny,allow\nAllow all\n</Limit>\n</Policy>\n");
        for (const char* sub : {"spool", "tmp", "cache", "state", "ppd"}) std::filesystem::create_directories(dir + "/" + sub);
        const std::string started =
            cups_->start({"cupsd", "-f", "-c", cups_->path("cupsd.conf"), "-s", cups_->path("cups-files.conf")}, port);
        ASSERT_EQ(started, "");
        server_ = "127.0.0.1:" + std::to_string(port);
        setenv("CUPS_SERVER", server_.c_str(), 1);
        // The client's own configuration (lpoptions, client.conf) comes from the test's folder too.
        setenv("CUPS_SERVERROOT", dir.c_str(), 1);
        for (const char* queue : {"first", "second"})
            lpadmin(std::string("-p ") + queue + " -E -v halvanefile:" + dir + "/" + queue + ".out -m raw");
        lpadmin("-d first");
        cups_->writeFile("lpoptions", "Default first\nDest first/draft copies=2\n");
        folder_ = temporaryFolder("rdpdr-printer");
    }
    void TearDown() override
    {
        RDPDRPeerTest::TearDown();
        unsetenv("CUPS_SERVER");
        unsetenv("CUPS_SERVERROOT");
        cups_.reset();
    }
    void lpadmin(const std::string& arguments)
    {
        halvane::test::commandOutput("CUPS_SERVER=" + server_ + " lpadmin " + arguments + " 2>&1");
    }

    std::unique_ptr<halvane::test::TestDaemon> cups_;
    std::string server_;
    std::string folder_;
};

TEST_F(RDPDevicePrinterTest, PrintersFollowTheDriveAndPassJobsUnchangedToTheirQueue)
{
    connect("Documents", folder_, true);
    EXPECT_EQ(runPeer({"printer", cups_->path("first.out"), cups_->path("second.out"), "first"}), "ok")
        << cups_->readFile("error_log").substr(0, 4000);
}

TEST_F(RDPDevicePrinterTest, ACreateWithNoPrintServerReachableReportsAFullQueue)
{
    connect(nullptr, "", true);
    // The printers are listed when the channel connects; the server goes before the first job.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!plugin->channel() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(plugin->channel());
    cups_->stop();
    EXPECT_EQ(runPeer({"noprinter"}), "ok");
}

} // namespace

namespace {

// The channel finds CUPS's printers through the factory, once this module is registered.
TEST(RDPPrintersRegistrationTest, ThePrinterDriverIsMadeByTheFactory)
{
    YSmartPtr<YObject> driver = YClassFactory::sharedFactory()->createInstance(true, RDPPrinterDriver::kClassName);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->className(), RDPPrinterDriverMac::kClassName);
}

} // namespace
