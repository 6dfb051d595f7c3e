// The bridge between the file manager and its window: the local volumes from a mount table and
// a folder of labelled devices, files opened one by one with a refusal logged, every refresh
// passed on, and nothing passed on once the window has been closed.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXWindowControllerBridge.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerTestSupport.h"
#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using hvfx_test::RecordingWindow;
using hvpft_test::str;

namespace {

// Each path is wrapped as a YString, the element type that the bridge's open() looks for.
YSmartPtr<YArray> pathList(const std::vector<std::string>& list)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const std::string& path : list)
        array->addObject(str(path).get());
    return array;
}

} // namespace

// A read-only mount is not writable; a device with a label is named by it; pseudo file systems
// are no volumes.
TEST(HVFXWindowControllerBridge, LocalVolumesComeFromTheMountTable)
{
    const std::string base = hvpft_test::folder("bridge-volumes");
    // Three mounts in the kernel's format: a writable root, a proc file system and a read-only
    // disc. "\040" is the octal escape for a space in a mount point.
    hvpft_test::writeFile(base + "/mountinfo",
                          "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/null rw\n"
                          "23 22 0:5 / /proc rw,nosuid shared:2 - proc proc rw\n"
                          "24 22 11:0 / /media/u/CD\\040ROM ro,nosuid shared:3 - iso9660 /dev/zero ro\n");
    std::filesystem::create_directories(base + "/by-label");
    // Labels are link names pointing at devices, with a space written as "\x20". The target is
    // /dev/null, which the table gives as the root's device, so the label belongs to "/";
    // /dev/zero gets none.
    ASSERT_EQ(symlink("/dev/null", (base + "/by-label/DATA\\x20DISK").c_str()), 0);
    YSmartPtr<RecordingWindow> window = YMake<RecordingWindow>();
    // A null controller is enough here, as the volumes do not depend on it.
    HVFXWindowControllerBridge bridge(nullptr, window.get());
    bridge.setVolumeSources(base + "/mountinfo", base + "/by-label");
    std::vector<HVFXLocalVolume> volumes = bridge.localVolumes();
    // Three mounts less proc, in the order of the table.
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_STREQ(volumes[0].path->UTF8String(), "/");
    ASSERT_TRUE(volumes[0].name);
    EXPECT_STREQ(volumes[0].name->UTF8String(), "DATA DISK");
    EXPECT_TRUE(volumes[0].isReadCapable);
    EXPECT_TRUE(volumes[0].isWriteCapable);
    EXPECT_STREQ(volumes[1].path->UTF8String(), "/media/u/CD ROM");
    // No label leads to a null name, not an empty string or the mount point.
    EXPECT_FALSE(volumes[1].name);
    EXPECT_TRUE(volumes[1].isReadCapable);
    EXPECT_FALSE(volumes[1].isWriteCapable);

    // With neither source present the list is empty and nothing fails.
    bridge.setVolumeSources(base + "/missing", base + "/missing");
    EXPECT_TRUE(bridge.localVolumes().empty());
}

TEST(HVFXWindowControllerBridge, OpeningGoesOnPastAFileWithoutAnApplication)
{
    halvane::test::LogCapture log;
    YSmartPtr<RecordingWindow> window = YMake<RecordingWindow>();
    // The recording window turns down this one path and opens the others, with the refused file in
    // the middle so that stopping early would show.
    window->refused = {"/t/b.odd"};
    HVFXWindowControllerBridge bridge(nullptr, window.get());
    bridge.openFiles(pathList({"/t/a.txt", "/t/b.odd", "/t/c.png"}).get());
    // The refused file is recorded as well: the window was asked for it, then the loop went on to
    // the third.
    EXPECT_EQ(window->callsStarting("open "),
              (std::vector<std::string>{"open /t/a.txt", "open /t/b.odd", "open /t/c.png"}));
    size_t failures = 0;
    for (const auto& record : log.records())
        failures += record.message.find("failed.") != std::string::npos;
    // Counted over all captured records, so a failure logged for an opened file would be noticed.
    EXPECT_EQ(failures, 1u);
    EXPECT_TRUE(log.contains("FXControllerMac", kYLogLevelInfo, "openFile (/t/b.odd) failed."));
    // Same refusal through the other entry point; just the wording of the message differs.
    bridge.openLocalFiles(pathList({"/t/b.odd"}).get());
    EXPECT_TRUE(log.contains("FXControllerMac", kYLogLevelInfo, "openLocalFile (/t/b.odd) failed."));
    bridge.openFiles(nullptr);
    // Three calls from the first list and one from the second; the null array adds none.
    EXPECT_EQ(window->callsStarting("open ").size(), 4u);
}

// Every refresh reaches the window as one call; closing detaches the controller before the
// window closes, and nothing reaches the window afterwards.
TEST(HVFXWindowControllerBridge, PassesEachCallOnUntilClosed)
{
    YSmartPtr<RecordingWindow> window = YMake<RecordingWindow>();
    YSmartPtr<HVFXController> controller = YMake<HVFXController>();
    HVFXWindowControllerBridge bridge(controller.get(), window.get());
    // The constructor has already handed the controller over, which is the "init" entry at the
    // head of the recorded calls.
    EXPECT_EQ(window->controller, controller.get());
    bridge.show();
    bridge.updateControls();
    // The selection is an ordered set, so it is recorded as [1,2]; the call after it, with an
    // empty set and no scrolling, leaves "[]" and no "scroll".
    bridge.updateLocalItems({1, 2}, true);
    bridge.updateRemoteItems({}, false);
    bridge.updateLocalItem(3);
    bridge.updateRemoteItem(4);
    bridge.updateTasks();
    bridge.updateEvents();
    bridge.newIcon(YData::dataWithBytes("i", 1).get(), 7, false);
    bridge.quickLookFilesReady(pathList({"/q/a"}).get());
    bridge.quickLookLocalFiles(pathList({"/l/b", "/l/c"}).get());
    bridge.failWithMessage(str("Failed to get shares list").get());
    bridge.close();
    // From here on nothing may be recorded. The null message does not matter, as it never gets to
    // the window, and the second close must not repeat "cleanup" and "close".
    bridge.updateTasks();
    bridge.failWithMessage(nullptr);
    bridge.close();
    // Comparing the whole list checks the order too: "cleanup" before "close", and nothing after
    // that.
    EXPECT_EQ(window->calls,
              (std::vector<std::string>{"init", "show", "controls", "localItems [1,2] scroll",
                                        "remoteItems []", "localItem 3", "remoteItem 4", "tasks", "events",
                                        "icon 7 remote", "quickLookReady /q/a", "quickLookLocal /l/b,/l/c",
                                        "fail Failed to get shares list", "cleanup", "close"}));
}
