#pragma once
// The platform's file chooser under an open or save panel: what the panels of this library tell
// it and ask of it. The user-interface layer implements it over its own file dialog and
// registers, under "YOpenPanel" and "YSavePanel", creators that put one in a new panel; without
// a user interface nothing is registered and no panel can be made.
//
// Paths are file-system paths. Every call comes on the main thread.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <cstdint>

class YArray;
class YString;

class YPlatformFilePanel : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The answers of a panel: OK, and anything else (cancel).
    static constexpr int32_t kOKCode = 1;
    static constexpr int32_t kCancelCode = 0;
    using Completion = YSelectorMethod<int32_t>;

    void* cast(YClassName name) const override;

    virtual void setTitle(const YString* title) = 0;
    virtual void setMessage(const YString* message) = 0;
    // The text of the panel's confirming button.
    virtual void setPrompt(const YString* prompt) = 0;
    virtual void setDirectory(const YString* path) = 0;
    // The name offered in the name field.
    virtual void setNameFieldValue(const YString* name) = 0;
    // Extensions (strings, without the dot) the user may choose; null: every type.
    virtual void setAllowedFileTypes(const YArray* extensions) = 0;
    virtual void setAllowsOtherFileTypes(bool allows) = 0;
    virtual void setCanChooseFiles(bool can) = 0;
    virtual void setCanChooseDirectories(bool can) = 0;
    virtual void setAllowsMultipleSelection(bool allows) = 0;
    virtual void setShowsHiddenFiles(bool shows) = 0;
    virtual void setCanCreateDirectories(bool can) = 0;
    // Bundles and packages are browsed as folders.
    virtual void setTreatsPackagesAsDirectories(bool treats) = 0;

    // Shows the panel and returns the user's answer when it closes.
    virtual int32_t runModal() = 0;
    // Shows the panel without blocking: as a sheet (window-modal) on the application's main window,
    // or as a free panel. The completion is performed once, on the main thread, with the answer.
    virtual void begin(bool asSheet, Completion* completion) = 0;
    // The chosen paths (strings) in the order the user chose them; a save panel has one.
    virtual YSmartPtr<YArray> chosenPaths() const = 0;

protected:
    YPlatformFilePanel() = default;
};
