#pragma once
// Everything the file manager's controller needs of the desktop, in one object: it makes the
// window (an implementation of MHVFXWindowController from the class factory) and passes each
// refresh on to it, lists the local volumes from the kernel's mount table, opens files with
// their default applications and shows an item in the desktop's file manager. Once closed, no
// call reaches the window any more. Main thread only.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXLocalShares.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class HVFXController;
class MHVFXWindowController;
class YArray;
class YData;
class YSelector;

class HVFXWindowControllerBridge {
public:
    // `window` null: one made by the class factory, or none when no window is registered.
    HVFXWindowControllerBridge(HVFXController* controller, YObject* window = nullptr);
    ~HVFXWindowControllerBridge();
    HVFXWindowControllerBridge(const HVFXWindowControllerBridge&) = delete;
    HVFXWindowControllerBridge& operator=(const HVFXWindowControllerBridge&) = delete;

    YObject* window() const { return window_.get(); }

    void show();
    // The window's cleanup first (it forgets the controller), then its closing.
    void close();
    std::vector<HVFXLocalVolume> localVolumes() const;
    void updateControls();
    void updateLocalItems(const std::set<uint64_t>& selection, bool scroll);
    void updateRemoteItems(const std::set<uint64_t>& selection, bool scroll);
    void updateLocalItem(uint64_t row);
    void updateRemoteItem(uint64_t row);
    void updateTasks();
    void updateEvents();
    void newIcon(YData* data, int64_t cacheId, bool isLocal);
    void quickLookFilesReady(YArray* paths);
    void quickLookLocalFiles(YArray* paths);
    // Downloaded copies, then local files: each opened in order, a refusal logged and skipped.
    void openFiles(YArray* paths);
    void openLocalFiles(YArray* paths);
    // In the desktop's file manager (its ShowItems over D-Bus), else the parent folder opened.
    // Asks the desktop's file manager to show the item; where there is none, or (later, through
    // `refused` on the main thread) it refuses, the window opens the folder that holds the item.
    void revealInFinder(YString* path, YSelector* refused);
    void openContainingFolder(YString* path);
    void failWithMessage(YString* message);

    // For tests: the mount table and the folder of labelled devices read for the volumes.
    void setVolumeSources(const std::string& mountTable, const std::string& labelFolder);

private:
    MHVFXWindowController* live() const;
    void open(YArray* paths, const char* failure);

    YSmartPtr<YObject> window_;
    bool closed_ = false;
    std::string mountTable_ = "/proc/self/mountinfo";
    std::string labelFolder_ = "/dev/disk/by-label";
};
