#pragma once
// The common part of the open and save panels: configuration through options that do not depend
// on the platform, and the start without blocking whose answer arrives through `didComplete`.
// A panel is used once: made (YOpenPanel::openPanel, YSavePanel::savePanel), configured, shown
// modally or started, and released by its owner; a started panel keeps itself alive until its
// completion has fired. Used on the main thread.
//
// Options (setOptions), applied in the dictionary's order; other keys, and values of another
// type than the one given, are ignored:
//   "showModal" (number, flag)      the panel is meant to be run modally (isAsynchronous false)
//   "showAsSheet" (number, flag)    a started panel is a sheet on the main window (the default)
//   "prompt" (string)               the text of the confirming button
//   "showHiddenFiles", "canCreateDirectories", "treatPackagesAsDirectories" (number, flag)

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YArray;
class YDictionary;
class YPlatformFilePanel;
class YString;

class YOpenSavePanel : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    ~YOpenSavePanel() override;
    void* cast(YClassName name) const override;

    // A null argument changes nothing in each of these.
    virtual void setTitle(const YString* title);
    virtual void setMessage(const YString* message);
    virtual void setInitialDirectory(const YString* path);
    virtual void setInitialFilename(const YString* name);
    // ["*"] allows every type; an array holding anything but strings is refused (logged).
    virtual void setAllowedFileTypes(const YArray* extensions);
    virtual void setOptions(const YDictionary* options);

    // Called once per started panel: an open panel gives the array of chosen paths, a save panel
    // the chosen path; null when the user cancelled.
    YCallback<YObject*> didComplete;

protected:
    // Takes the platform panel (none: every call does nothing, and runs answer null).
    YOpenSavePanel(YPlatformFilePanel* platform, const char* tag);

    bool asynchronous() const { return !showModal_; }
    // Starts the platform panel; a second start while one is under way does nothing.
    void beginPlatformPanel();
    // The answer of a run: the code, with the platform's chosen paths.
    int32_t runPlatformPanel();
    YSmartPtr<YArray> chosenPathStrings() const;
    // What didComplete gives after an OK.
    virtual YSmartPtr<YObject> completionResult() const = 0;

    YSmartPtr<YPlatformFilePanel> platform_;

private:
    void platformCompleted(int32_t code);
    void completionDelivered();
    bool applyFlag(const YString* key, const YObject* value);

    const char* tag_;
    bool showModal_ = false;
    bool showAsSheet_ = true;
    // Held from the start until the completion has fired.
    YSmartPtr<YOpenSavePanel> pending_;
};
