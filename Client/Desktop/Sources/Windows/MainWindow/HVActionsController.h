#pragma once
// The meaning of the numbered application actions that menu items carry as tags: each logs its
// "action: " line, then opens a window, stores an application setting, calls the main window or
// the server list, or sends a named action to the viewer of the focused session, else of the
// key window's session (with neither those only log). A number no table lists does nothing and
// logs nothing. One shared instance from the class factory ("HVActionsController"); main thread
// only.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class HVDispatcher;
class HVViewerWithActions;
class YClassFactory;

class HVActionsController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    static YSmartPtr<HVActionsController> instance();
    HVActionsController();
    void* cast(YClassName name) const override;

    void performMenuAction(int32_t identifier);
    // The display chooser: "displaySelect" with the index to the focused viewer.
    void selectDisplay(int32_t index);
    // The viewer of the focused session, else the viewer whose window is key (or holds the key
    // sheet), or null.
    static YSmartPtr<HVViewerWithActions> focusedViewer();

private:
    static YObject* create();
    static HVViewerWithActions* keyWindowViewer(HVDispatcher* dispatcher);
    bool performApplicationAction(int32_t identifier);
    bool performFileAction(int32_t identifier);
    bool performEditAction(int32_t identifier);
    bool performViewAction(int32_t identifier);
    bool performViewerAction(int32_t identifier);
};
