// The device redirection plugin an entry asks for: each folder mode with and without printers,
// the folder each mode shares, and the modes that register no plugin at all.

#include "RDP/channels/rdpdrPlugin.h"
#include "RDP/client/RDPConnection.h"
#include "RDP/client/RDPConnectionTestSupport.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "none", or the plugin's label, folder and printers flag.
std::string rdpConnectionDevicesTestPlugin(const char* mode, const char* custom, bool printers,
                                           const YSystemDirectories* directories)
{
    // The session serves only to build an entry with these keys; start() is not called on it, so
    // nothing has to listen on the port.
    halvane::test::rdp::RDPTestSession session("rdp://127.0.0.1:3390", [&](RDPSettings* entry) {
        entry->setValueForKey(YStr(mode).get(), YStr("rdp.redirectFilesMode").get());
        // Null leaves the key unset while "" stores an empty string. The table has a case for
        // each, since both must end without a plugin.
        if (custom) entry->setValueForKey(YStr(custom).get(), YStr("rdp.redirectDisksCustomFolder").get());
        entry->setBool(printers, YStr("rdp.redirectPrinters").get());
    });
    YSmartPtr<RDPSVCPlugin> plugin = RDPConnection::deviceRedirectionPlugin(session.entry, directories);
    rdpdrPlugin* rdpdr = YCastPtr<rdpdrPlugin>(plugin.get());
    // Covers the null that deviceRedirectionPlugin returns when it has nothing to register.
    if (!rdpdr) return "none";
    EXPECT_STREQ(YUTF8OrEmpty(rdpdr->clientName().get()), "Halvane 6");
    // The space between label and folder is written even when both are empty, so printers alone
    // read as "  printers" with two spaces: one from here and one from the flag's own text.
    return std::string(YUTF8OrEmpty(rdpdr->driveName().get())) + " " + YUTF8OrEmpty(rdpdr->drivePath().get()) +
           (rdpdr->redirectsPrinters() ? " printers" : "");
}

// Each row goes through the real entry keys, so the test covers the key names as well as the
// choice of folder.
TEST(RDPConnectionDevicesTest, FolderModesAndPrintersChooseThePlugin)
{
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    ASSERT_TRUE(directories);
    // The expected home and documents folders come from the same directories object the plugin is
    // given, so the rows hold for whichever account runs the test.
    const std::string home = YUTF8OrEmpty(directories->homeDirectory().get());
    const std::string documents = YUTF8OrEmpty(directories->documentsDirectory().get());
    const struct {
        const char* mode;
        const char* custom;
        bool printers;
        // False passes null for the directories, which leaves the home and documents modes without
        // a path.
        bool withDirectories;
        std::string expected;
    } cases[] = {
        {"rdp.redirectDisksMode.none", nullptr, false, true, "none"},
        {"rdp.redirectDisksMode.none", nullptr, true, true, "  printers"},
        {"rdp.redirectDisksMode.allDisks", nullptr, false, true, "Files /"},
        {"rdp.redirectDisksMode.allDisks", nullptr, true, true, "Files / printers"},
        {"rdp.redirectDisksMode.home", nullptr, false, true, "Home " + home},
        {"rdp.redirectDisksMode.documents", nullptr, true, true, "Documents " + documents + " printers"},
        {"rdp.redirectDisksMode.customFolder", "/srv/share", false, true, "Files /srv/share"},
        // Without the folder the mode names, no plugin at all, not even for the printers.
        {"rdp.redirectDisksMode.customFolder", "", true, true, "none"},
        {"rdp.redirectDisksMode.customFolder", nullptr, true, true, "none"},
        {"rdp.redirectDisksMode.home", nullptr, true, false, "none"},
        {"rdp.redirectDisksMode.documents", nullptr, true, false, "none"},
    };
    for (const auto& c : cases) {
        // The trace names the mode and the printers flag but not the custom folder, so the two
        // failing customFolder rows look alike in it; the row with "" comes first.
        SCOPED_TRACE(std::string(c.mode) + (c.printers ? " with printers" : ""));
        EXPECT_EQ(rdpConnectionDevicesTestPlugin(c.mode, c.custom, c.printers, c.withDirectories ? directories.get() : nullptr),
                  c.expected);
    }
}

} // namespace
