#pragma once
// What the file manager's bridge asks of its window: the two panes, the task list and the event
// log, icons, previews and the desktop's default applications. The user-interface module
// registers its implementation with the class factory under kClassName; the bridge makes one per
// file manager and hands it the controller, which the window drives until its cleanup.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>
#include <set>

class HVFXController;
class YArray;
class YData;
class YString;

class MHVFXWindowController : public MObject {
public:
    static const YClassName kClassName; // "HVFXWindowController"

    // Loads the window (not yet shown) for the controller, held by plain pointer until cleanup.
    virtual void initWithFXController(HVFXController* controller) = 0;
    // Centres the window, makes it key and front, and activates the application.
    virtual void show() = 0;
    // Forgets the controller: nothing reaches it afterwards.
    virtual void cleanup() = 0;
    virtual void close() = 0;

    virtual void updateControls() = 0;
    virtual void updateLocalItems(const std::set<uint64_t>& selection, bool scroll) = 0;
    virtual void updateRemoteItems(const std::set<uint64_t>& selection, bool scroll) = 0;
    virtual void updateLocalItem(uint64_t row) = 0;
    virtual void updateRemoteItem(uint64_t row) = 0;
    virtual void updateTasks() = 0;
    virtual void updateEvents() = 0;
    virtual void newIcon(YData* data, int64_t cacheId, bool isLocal) = 0;
    // Downloaded temporary copies, deleted when the preview ends.
    virtual void quickLookFilesReady(YArray* paths) = 0;
    // Local files, kept.
    virtual void quickLookLocalFiles(YArray* paths) = 0;
    virtual void failWithMessage(YString* message) = 0;
    // Opens the file with the desktop's default application; false when none takes it.
    virtual bool openFile(YString* path) = 0;

protected:
    MHVFXWindowController() = default;
    ~MHVFXWindowController() = default;
};
