#pragma once
// A panel for choosing existing files or folders. A new panel lets the user choose files and
// folders, of any type.

#include "ZoduDideruz/AppServices/YOpenSavePanel.h"

class YClassFactory;

class YOpenPanel : public YOpenSavePanel {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YOpenPanel(YPlatformFilePanel* platform);
    void* cast(YClassName name) const override;

    // A new panel of the factory's implementation of "YOpenPanel" (the shared factory when none
    // is given); null when none is registered, as in a program without a user interface.
    static YSmartPtr<YOpenPanel> openPanel(YClassFactory* factory = nullptr);

    // True: folders only; false: files only.
    virtual void setChoosesDirectories(bool directories);
    virtual void setAllowsMultipleSelection(bool multiple);
    // True unless the option "showModal" is set: callers then start the panel with begin.
    virtual bool isAsynchronous() const;
    // Starts the panel; the array of chosen paths (or null) arrives through didComplete.
    virtual void begin();
    // A new array of the chosen paths on OK, else null.
    virtual YSmartPtr<YArray> runModal();

protected:
    YSmartPtr<YObject> completionResult() const override;
};
