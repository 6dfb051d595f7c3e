#pragma once
// The viewer's toolbar and menus as plain dictionaries: the session toolbar's model, the player
// toolbar's while a recording plays, the player panel's state and the recording indicator's text.
// Holds no state of its own: every call reads the viewer, its entry settings and the application
// settings afresh, so a new model object per refresh is cheap. Main thread only.
//
// A toolbar model is {"items": entries, "isDisabled": bool}. An entry has a "type": "space" or
// "flex"; a button group ("zoomButtons", "cadButton", ...) with "items" (buttons) and "menuForm";
// a selector ("displaySelector", "scaleSelector", "otherSelector") with "title", "children" (menu
// entries) and "menuForm"; a stepped slider ("qualitySlider", "ssQualitySlider", "bppSlider") with
// "title", "values", "valueMin", "valueMax", "valueSelected" and "menuForm"; or "recLabel" with
// its "menuForm". Buttons and menu items carry "title", "isActive", "isDisabled", the "action"
// the viewer performs and an optional "param". Optional keys are left out, never stored as null.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVServerList;
class HVViewerWithActions;
class MHVPlaybackControl;

class HVViewerActionsModel : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The server list finds the cloud computer that owns the viewer's entry; none without one.
    explicit HVViewerActionsModel(HVServerList* serverList = nullptr) : serverList_(serverList) {}
    void* cast(YClassName name) const override;

    // --- Item operations: each appends one dictionary to the array it is given.
    // {"type", "menuForm" when given}: spaces and the recording indicator.
    static void addItem(YMutableArray* items, const char* type, YDictionary* menuForm = nullptr);
    static void addGroup(YMutableArray* items, const char* type, YArray* buttons, YDictionary* menuForm);
    // The menu form is a menu item of the title with the children.
    static void addSelector(YMutableArray* items, const char* type, const YString* title, YArray* children);
    // The slider's values are the menu items' actions, titles and params; the last active item is
    // the selected value (0 when none is active).
    static void addSlider(YMutableArray* items, const char* type, const YString* title, YArray* menuItems);
    static void addButton(YMutableArray* items, const YString* title, bool isActive, bool isDisabled,
                          const char* action, YObject* param = nullptr);
    static void addMenuItem(YMutableArray* items, const YString* title, bool isActive, bool isDisabled,
                            const char* action, YObject* param = nullptr);
    static void addSubmenu(YMutableArray* items, const YString* title, YArray* children);
    // None after a separator; an empty array does get one.
    static void addSeparator(YMutableArray* items);
    static YSmartPtr<YMutableDictionary> menuItem(const YString* title, bool isActive, bool isDisabled,
                                                  const char* action = nullptr, YObject* param = nullptr,
                                                  YArray* children = nullptr);
    // "h:mm:ss" with hours, else "mm:ss" of the minutes within the hour.
    static YSmartPtr<YString> formatDuration(int32_t seconds, bool withHours);

    // --- Models.
    YSmartPtr<YMutableDictionary> toolbarModel(HVViewerWithActions* viewer) const;
    YSmartPtr<YMutableDictionary> playerToolbarModel(HVViewerWithActions* viewer) const;
    static YSmartPtr<YMutableDictionary> playerState(MHVPlaybackControl* playback, bool isFinished,
                                                     const YString* speedText);
    // "REC: h:mm:ss" of the recording's whole seconds.
    static YSmartPtr<YString> recordingLabel(HVViewerWithActions* viewer);

private:
    HVServerList* serverList_;
};
