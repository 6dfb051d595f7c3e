#pragma once
// A panel for choosing where to save a file. A new panel allows every file type.

#include "ZoduDideruz/AppServices/YOpenSavePanel.h"

class YClassFactory;

class YSavePanel : public YOpenSavePanel {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YSavePanel(YPlatformFilePanel* platform);
    void* cast(YClassName name) const override;

    // A new panel of the factory's implementation of "YSavePanel" (the shared factory when none
    // is given); null when none is registered, as in a program without a user interface.
    static YSmartPtr<YSavePanel> savePanel(YClassFactory* factory = nullptr);

    // True unless the option "showModal" is set: callers then start the panel with begin.
    virtual bool isAsynchronous() const;
    // Starts the panel; the chosen path (or null) arrives through didComplete.
    virtual void begin();
    // The chosen path on OK, else null.
    virtual YSmartPtr<YString> runModal();

protected:
    YSmartPtr<YObject> completionResult() const override;

private:
    YSmartPtr<YString> chosenPath() const;
};
