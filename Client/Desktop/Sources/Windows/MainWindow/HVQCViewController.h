#pragma once
// The quick-connect pane: a cloud computer reached by its Computer ID without an entry. The ID
// field completes from the quick-connect history half a second after the last keystroke (each
// keystroke starts the wait again, Delete backward drops it), Return connects and Escape empties
// the field; Remote Control or File Transfer is read when connecting, and the dispatcher makes
// the connection (and keeps the history). Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTimer.h"

class HVDispatcher;

class HVQCViewController : public YObject, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kAutocompletionDelay = 0.5;

    // Connects through the dispatcher given and completes from its server list's history (null:
    // the shared dispatcher of the moment).
    explicit HVQCViewController(HVDispatcher* dispatcher = nullptr);
    ~HVQCViewController() override;
    void* cast(YClassName name) const override;

    // The pane's view, built on first use.
    HVView* view();
    void localizeThis();
    // Connect is enabled exactly when the text is not empty.
    void validateControls();
    void connectAction();
    // Whether the typed text is a host or an address rather than a Computer ID.
    static bool looksLikeAddress(const YString* text);
    // The history entries, in history order, that begin with the text and are not it; all of
    // them for an empty text.
    YSmartPtr<YArray> completions(const YString* text) const;
    // The completion list under the field: shown with the entries for the field's text.
    void showCompletions();
    void hideCompletions();
    bool isShowingCompletions() const { return m_completionView && !m_completionView->isHidden(); }
    YArray* shownCompletions() const { return m_shownCompletions; }
    // A completion chosen: it becomes the field's text.
    void chooseCompletion(const YString* entry);
    bool hasPendingCompletion() const { return m_autocompletionTimer != nullptr; }

    HVTextField* textField() const { return m_textField; }
    HVButton* controlButton() const { return m_controlButton; }
    HVButton* ftButton() const { return m_ftButton; }
    HVButton* connectButton() const { return m_connectButton; }
    HVTextField* titleLabel() const { return m_title; }
    HVTextField* hintLabel() const { return m_hint; }
    HVView* completionView() const { return m_completionView; }

    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;
    void controlTextDidEndEditing(HVTextField* field) override;

private:
    void showNotAComputerIDAlert(const YString* text);
    YSmartPtr<HVDispatcher> dispatcher() const;
    void loadView();
    void resetAutocompletionTimer();
    void cancelAutocompletionTimer();
    void autocompletionTimerFired(YTimer* timer);
    void selectConnectionType(HVButton* chosen);

    YSmartPtr<HVDispatcher> m_dispatcher;
    YSmartPtr<HVView> m_view;
    YSmartPtr<HVTextField> m_title;
    YSmartPtr<HVTextField> m_hint;
    YSmartPtr<HVTextField> m_textField;
    YSmartPtr<HVButton> m_controlButton;
    YSmartPtr<HVButton> m_ftButton;
    YSmartPtr<HVButton> m_connectButton;
    YSmartPtr<HVView> m_completionView;
    YSmartPtr<YArray> m_shownCompletions = YArray::array();
    YSmartPtr<YTimer> m_autocompletionTimer;
    bool m_wasPressedDelete = false;
};
