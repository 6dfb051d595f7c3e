#pragma once
// The platform file chooser of the open and save panels on Qt: Qt's own QFileDialog (the same
// dialog on every desktop, so a panel's message and options always show). Started as a sheet it
// is window-modal on the application's main window; free, it stands on its own. Registered in
// the class factory as the implementation of "YOpenPanel" and "YSavePanel".
//
// An open panel that may choose files and folders both (the default) chooses the folder that is
// selected when the user confirms; a double click still opens it.

#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"

#include <QPointer>
#include <QStringList>

class QFileDialog;
class QLabel;

class HVQtFilePanel : public YPlatformFilePanel {
    Y_DECLARE_CLASS_NAME()
public:
    enum class Kind { open, save };
    explicit HVQtFilePanel(Kind kind);
    ~HVQtFilePanel() override;
    void* cast(YClassName name) const override;
    static void registerClasses();

    void setTitle(const YString* title) override;
    void setMessage(const YString* message) override;
    void setPrompt(const YString* prompt) override;
    void setDirectory(const YString* path) override;
    void setNameFieldValue(const YString* name) override;
    void setAllowedFileTypes(const YArray* extensions) override;
    void setAllowsOtherFileTypes(bool allows) override;
    void setCanChooseFiles(bool can) override;
    void setCanChooseDirectories(bool can) override;
    void setAllowsMultipleSelection(bool allows) override;
    void setShowsHiddenFiles(bool shows) override;
    void setCanCreateDirectories(bool can) override;
    void setTreatsPackagesAsDirectories(bool treats) override;
    int32_t runModal() override;
    void begin(bool asSheet, Completion* completion) override;
    YSmartPtr<YArray> chosenPaths() const override;

    // The dialog (for tests).
    QFileDialog* dialog() const;

private:
    void applyMode();
    void applyFilters();
    void finished(int result);

    Kind kind_;
    QPointer<QFileDialog> dialog_;
    QPointer<QLabel> message_;
    QStringList extensions_;
    bool allowsOtherTypes_ = false;
    bool files_ = true;
    bool directories_ = false;
    bool multiple_ = false;
    QStringList chosen_;
    YSmartPtr<Completion> completion_;
};
