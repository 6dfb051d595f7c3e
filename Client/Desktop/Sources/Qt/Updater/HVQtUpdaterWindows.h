/*
 * Declares the two Qt classes that stand behind the updater's abstract status and info windows.
 * The controller drives them through the overridden setters, and they call back through the
 * controller pointer given at construction. Neither class is itself a QWidget: each owns one
 * top-level widget and keeps borrowed pointers to the children it has to update.
 */
#pragma once
// The widgets of the updater's two windows. Each reports its buttons and its closing to the
// dialog controller that made it (which outlives it: the controller holds the window).

#include "ZoduDideruz/AppServices/Updater/YUpdaterInfoWindow.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterStatusWindow.h"

#include <memory>

// Forward declarations keep the Qt widget headers out of whatever includes this one. Destroying a
// unique_ptr<QWidget> needs the complete type, which is why both destructors are defined in the
// .cpp.
class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QWidget;
class YUpdaterDialogController;

class HVQtUpdaterStatusWindow : public YUpdaterStatusWindow {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVQtUpdaterStatusWindow(YUpdaterDialogController* controller);
    ~HVQtUpdaterStatusWindow() override;
    void* cast(YClassName name) const override;

    void setWindowTitle(const YString* title) override;
    void bringForward() override;
    void hide() override;
    void center() override;
    void setTitle(const YString* text) override;
    void setLeftButton(const YString* title) override;
    void setRightButton(const YString* title, YUpdaterStatusAction action) override;
    void setProgressBar(YUpdaterProgressBar mode) override;
    void setProgressValue(double percent) override;
    void setSizeText(const YString* text) override;

    // Borrowed: the widget belongs to this object and must not be deleted or kept beyond it.
    QWidget* widget() const { return widget_.get(); }

private:
    YUpdaterDialogController* controller_;
    // Owns the child widgets below through Qt's parent relation, so those pointers are valid
    // exactly as long as this one.
    std::unique_ptr<QWidget> widget_;
    QLabel* title_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* size_ = nullptr;
    QPushButton* left_ = nullptr;
    QPushButton* right_ = nullptr;
    // Until setRightButton is called, a click on the right button counts as Cancel.
    YUpdaterStatusAction rightAction_ = YUpdaterStatusAction::Cancel;
};

class HVQtUpdaterInfoWindow : public YUpdaterInfoWindow {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVQtUpdaterInfoWindow(YUpdaterDialogController* controller);
    ~HVQtUpdaterInfoWindow() override;
    void* cast(YClassName name) const override;

    void setWindowTitle(const YString* title) override;
    void bringForward() override;
    void hide() override;
    void center() override;
    void setTitle(const YString* text) override;
    void setHint(const YString* text) override;
    void setButtonTitles(const YString* install, const YString* remindLater, const YString* skip) override;
    void setChangelog(const YString* html) override;

    QWidget* widget() const { return widget_.get(); }
    // Typed as the Qt base class because the concrete view is local to the .cpp.
    QTextBrowser* notes() const { return notes_; }
    QPushButton* installButton() const { return install_; }

private:
    YUpdaterDialogController* controller_;
    std::unique_ptr<QWidget> widget_;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QTextBrowser* notes_ = nullptr;
    QPushButton* install_ = nullptr;
    QPushButton* remind_ = nullptr;
    QPushButton* skip_ = nullptr;
};
