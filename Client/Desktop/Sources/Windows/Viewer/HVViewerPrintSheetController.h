#pragma once
// The sheet offered for a print job of the remote computer: the document's title and the choice
// of printing it on one of the local printers or opening the document here. The choice of the
// print dialog is shown but never offered. The sheet ends with 0 for OK and 1 for Cancel; the
// caller reads actionIndex (0 print, 1 print dialog, 2 open the document) and printerIndex in its
// completion. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YArray.h"

#include <functional>

class YDictionary;

class HVViewerPrintSheetController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int64_t kReturnOK = 0;
    static constexpr int64_t kReturnCancel = 1;
    static constexpr int64_t kActionPrint = 0;
    static constexpr int64_t kActionPrintDialog = 1;
    static constexpr int64_t kActionOpenDocument = 2;

    // "printerNames" (the printers' names, in the viewer's order) and "documentTitle".
    explicit HVViewerPrintSheetController(const YDictionary* properties);
    ~HVViewerPrintSheetController() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    HVTextField* titleField() const { return m_titleField.get(); }
    HVButton* printButton() const { return m_printButton.get(); }
    HVPopUpButton* printerSelector() const { return m_printerSelector.get(); }
    HVButton* openPrintDialogButton() const { return m_openPrintDialogButton.get(); }
    HVButton* openDocumentButton() const { return m_openDocumentButton.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

    // The chosen radio button becomes the action; the others go off.
    void radioAction(HVButton* sender);
    void okAction();
    void cancelAction();
    int64_t actionIndex() const { return m_actionIndex; }
    int64_t printerIndex() const { return m_printerSelector->indexOfSelectedItem(); }

    // Shows the sheet on the window; the completion gets 0 (OK) or 1 (Cancel).
    void beginSheetForWindow(HVUIWindow* parent, std::function<void(int64_t returnCode)> completion);

private:
    void buildWindow();
    void localizeThis();
    void awakeFromNib();
    void endSheet(int64_t code);

    YSmartPtr<YArray> m_printerNames;
    YSmartPtr<YString> m_documentTitle;
    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVTextField> m_titleLabel;
    YSmartPtr<HVTextField> m_titleField;
    YSmartPtr<HVButton> m_printButton;
    YSmartPtr<HVPopUpButton> m_printerSelector;
    YSmartPtr<HVButton> m_openPrintDialogButton;
    YSmartPtr<HVButton> m_openDocumentButton;
    YSmartPtr<HVButton> m_okButton;
    YSmartPtr<HVButton> m_cancelButton;
    int64_t m_actionIndex = kActionPrint;
};
