/*
 * Stands between the file manager's controller and its window. Refreshes go through live(), which
 * gives the window until close() has run and null afterwards, so a late call from the controller
 * does nothing. The same holds when no window could be made. Listing volumes does not involve the
 * window: it reads the mount table and the label folder anew at each call. Opening files reports
 * refusals to the log instead of the caller.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXWindowControllerBridge.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXMountInfo.h"
#include "Client/Desktop/Sources/Shell/FileManager/MHVFXWindowController.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <fstream>
#include <sstream>

namespace {

const char* const kBridgeTag = "FXControllerMac";

// Asks for the number of registered implementations first, so a program without a window gets null
// here and a bridge whose calls do nothing.
YSmartPtr<YObject> makeWindow()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (!factory || factory->implementationCount(true, MHVFXWindowController::kClassName) == 0)
        return nullptr;
    return factory->createInstance(true, MHVFXWindowController::kClassName);
}

} // namespace

// Both window_ and closed_ are initialised before the body runs, so live() can be used in it. A
// given window that is not an MHVFXWindowController is kept, but live() yields null for it.
HVFXWindowControllerBridge::HVFXWindowControllerBridge(HVFXController* controller, YObject* window)
    : window_(window ? YSmartPtr<YObject>(window) : makeWindow())
{
    if (MHVFXWindowController* made = live()) made->initWithFXController(controller);
}

HVFXWindowControllerBridge::~HVFXWindowControllerBridge()
{
    // Harmless after an explicit close(): live() is null by then and the window is not told twice.
    close();
}

MHVFXWindowController* HVFXWindowControllerBridge::live() const
{
    // The window is held on to after closing, so window() still returns it; it is this flag that
    // cuts it off.
    return closed_ ? nullptr : YCastPtr<MHVFXWindowController>(window_.get());
}

void HVFXWindowControllerBridge::show()
{
    if (MHVFXWindowController* w = live()) w->show();
}

void HVFXWindowControllerBridge::close()
{
    // Fetched before the flag is set, since live() returns null afterwards. Setting the flag ahead
    // of cleanup() means that a call coming back into the bridge meanwhile, even another close(),
    // finds no window.
    MHVFXWindowController* w = live();
    closed_ = true;
    if (!w) return;
    w->cleanup();
    w->close();
}

std::vector<HVFXLocalVolume> HVFXWindowControllerBridge::localVolumes() const
{
    // A table that cannot be opened gives empty text and so an empty list, not an error.
    std::ifstream in(mountTable_);
    std::stringstream table;
    table << in.rdbuf();
    std::vector<HVFXLocalVolume> volumes;
    for (const HVFXMountedVolume& mounted :
         HVFXMountInfo::volumes(table.str(), HVFXMountInfo::labelsInFolder(labelFolder_))) {
        HVFXLocalVolume volume;
        volume.path = YString::stringWithUTF8String(mounted.mountPoint.c_str());
        // The name stays null for a volume without a label, which lets the reader tell it from a
        // named one.
        if (!mounted.label.empty()) volume.name = YString::stringWithUTF8String(mounted.label.c_str());
        volume.isReadCapable = true;
        volume.isWriteCapable = !mounted.isReadOnly;
        volumes.push_back(volume);
    }
    return volumes;
}

void HVFXWindowControllerBridge::updateControls()
{
    if (MHVFXWindowController* w = live()) w->updateControls();
}

void HVFXWindowControllerBridge::updateLocalItems(const std::set<uint64_t>& selection, bool scroll)
{
    if (MHVFXWindowController* w = live()) w->updateLocalItems(selection, scroll);
}

void HVFXWindowControllerBridge::updateRemoteItems(const std::set<uint64_t>& selection, bool scroll)
{
    if (MHVFXWindowController* w = live()) w->updateRemoteItems(selection, scroll);
}

void HVFXWindowControllerBridge::updateLocalItem(uint64_t row)
{
    if (MHVFXWindowController* w = live()) w->updateLocalItem(row);
}

void HVFXWindowControllerBridge::updateRemoteItem(uint64_t row)
{
    if (MHVFXWindowController* w = live()) w->updateRemoteItem(row);
}

void HVFXWindowControllerBridge::updateTasks()
{
    if (MHVFXWindowController* w = live()) w->updateTasks();
}

void HVFXWindowControllerBridge::updateEvents()
{
    if (MHVFXWindowController* w = live()) w->updateEvents();
}

void HVFXWindowControllerBridge::newIcon(YData* data, int64_t cacheId, bool isLocal)
{
    if (MHVFXWindowController* w = live()) w->newIcon(data, cacheId, isLocal);
}

void HVFXWindowControllerBridge::quickLookFilesReady(YArray* paths)
{
    if (MHVFXWindowController* w = live()) w->quickLookFilesReady(paths);
}

void HVFXWindowControllerBridge::quickLookLocalFiles(YArray* paths)
{
    if (MHVFXWindowController* w = live()) w->quickLookLocalFiles(paths);
}

// `failure` is a format with one %s, filled with the path. A closed window or a null array ends
// the loop at once, and an element that is not a string is passed over.
void HVFXWindowControllerBridge::open(YArray* paths, const char* failure)
{
    MHVFXWindowController* w = live();
    for (uint64_t i = 0; w && paths && i < paths->count(); ++i) {
        YString* path = YCastPtr<YString>(paths->objectAtIndex(i));
        if (path && !w->openFile(path)) YLog(kBridgeTag, this, kYLogLevelInfo, failure, path->UTF8String());
    }
}

void HVFXWindowControllerBridge::openFiles(YArray* paths)
{
    open(paths, "openFile (%s) failed.");
}

void HVFXWindowControllerBridge::openLocalFiles(YArray* paths)
{
    open(paths, "openLocalFile (%s) failed.");
}

void HVFXWindowControllerBridge::revealInFinder(YString* path, YSelector* refused)
{
    if (!path) return;
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    // 0 means that the request was taken, not that the item is shown; a later refusal arrives
    // through `refused`. With no helper, or any other result, the parent folder is opened now.
    if (helper && helper->revealFile(path, YString::stringWithUTF8String("").get(), refused) == 0) return;
    openContainingFolder(path);
}

void HVFXWindowControllerBridge::openContainingFolder(YString* path)
{
    if (!path) return;
    MHVFXWindowController* w = live();
    // The window is given the parent folder, while the log names the item asked for.
    if (w && !w->openFile(path->stringByDeletingLastPathComponent().get()))
        YLog(kBridgeTag, this, kYLogLevelInfo, "reveal (%s) failed.", path->UTF8String());
}

void HVFXWindowControllerBridge::failWithMessage(YString* message)
{
    if (MHVFXWindowController* w = live()) w->failWithMessage(message);
}

void HVFXWindowControllerBridge::setVolumeSources(const std::string& mountTable,
                                                  const std::string& labelFolder)
{
    // Takes effect at the next localVolumes(), as nothing read earlier is cached.
    mountTable_ = mountTable;
    labelFolder_ = labelFolder;
}
