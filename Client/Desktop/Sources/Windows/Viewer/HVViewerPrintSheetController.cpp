/*
 * Builds and runs a modal sheet that lets the user pick one of three actions for a document. The
 * constructor copies its inputs, creates the controls, then fills them and clicks a default
 * choice. Each radio click stores its tag in m_actionIndex, which the caller reads once the sheet
 * has ended. OK and Cancel differ only in the code they hand to the parent window, which passes it
 * to the completion.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerPrintSheetController.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVViewerPrintSheetController::kClassName = "HVViewerPrintSheetController";

namespace {

constexpr const char* kHVViewerPrintSheetTag = "PrintSheet";

YSmartPtr<HVTextField> makeLabel(YRect frame)
{
    YSmartPtr<HVTextField> label = YMake<HVTextField>(frame);
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    return label;
}

} // namespace

HVViewerPrintSheetController::HVViewerPrintSheetController(const YDictionary* properties)
{
    // Null properties or a missing key give an empty list and an empty title, so the later steps
    // can use both members without null checks.
    YSmartPtr<YArray> names = properties ? properties->arrayForKey(YStr("printerNames").get()) : nullptr;
    m_printerNames = names ? names : YArray::array();
    YSmartPtr<YString> title = properties ? properties->stringForKey(YStr("documentTitle").get()) : nullptr;
    m_documentTitle = title ? title : YString::string();
    // The order matters: awakeFromNib writes to the controls that buildWindow creates.
    buildWindow();
    awakeFromNib();
}

HVViewerPrintSheetController::~HVViewerPrintSheetController()
{
    // The buttons' actions capture a bare this. Clearing them keeps a button that something else
    // still holds from calling into a destroyed controller.
    for (HVButton* button : {m_printButton.get(), m_openPrintDialogButton.get(), m_openDocumentButton.get(),
                             m_okButton.get(), m_cancelButton.get()})
        button->setAction(nullptr);
}

void* HVViewerPrintSheetController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// The window of the nib: the title line, the three choices with the printers beside the first,
// Cancel and OK at the bottom right.
void HVViewerPrintSheetController::buildWindow()
{
    // The origin is at the bottom left, so the title at y 150 is the top row and the buttons at y
    // 12 are the bottom one. OK spans 330 to 420, which leaves a margin of 20 in the width of 440.
    m_window = YMake<HVUIWindow>(YRect{0, 0, 440, 190});
    m_window->setTitle(YLocalizedString("Print", "[Mac] Print Sheet - window title").get());
    m_titleLabel = makeLabel(YRect{20, 150, 100, 22});
    m_titleField = makeLabel(YRect{124, 150, 296, 22});
    m_printButton = YMake<HVButton>(YRect{20, 116, 110, 24});
    m_printerSelector = YMake<HVPopUpButton>(YRect{130, 114, 290, 28});
    m_openPrintDialogButton = YMake<HVButton>(YRect{20, 86, 400, 24});
    m_openDocumentButton = YMake<HVButton>(YRect{20, 56, 400, 24});
    m_cancelButton = YMake<HVButton>(YRect{236, 12, 90, 28});
    // Escape presses Cancel, and Return, set below, presses OK.
    m_cancelButton->setKeyEquivalent(YStr("\x1b").get());
    m_okButton = YMake<HVButton>(YRect{330, 12, 90, 28});
    m_okButton->setKeyEquivalent(YStr("\r").get());
    // Tags count up from kActionPrint in the order of the list below, giving 0, 1 and 2. That
    // order must match the kAction constants, because radioAction takes the tag as the action.
    int64_t tag = kActionPrint;
    for (HVButton* radio : {m_printButton.get(), m_openPrintDialogButton.get(), m_openDocumentButton.get()}) {
        radio->setButtonType(HVButtonType::radio);
        radio->setTag(tag++);
        radio->setAction([this](HVControl* sender) { radioAction(static_cast<HVButton*>(sender)); });
    }
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
    HVView* content = m_window->contentView();
    for (HVView* view : {static_cast<HVView*>(m_titleLabel.get()), static_cast<HVView*>(m_titleField.get()),
                         static_cast<HVView*>(m_printButton.get()), static_cast<HVView*>(m_printerSelector.get()),
                         static_cast<HVView*>(m_openPrintDialogButton.get()),
                         static_cast<HVView*>(m_openDocumentButton.get()), static_cast<HVView*>(m_cancelButton.get()),
                         static_cast<HVView*>(m_okButton.get())})
        content->addSubview(view);
}

void HVViewerPrintSheetController::localizeThis()
{
    m_titleLabel->setStringValue(YLocalizedString("Document:", "[Mac] Print Sheet - label").get());
    m_printButton->setTitle(YLocalizedString("Print to", "[Mac] Print Sheet - radio button").get());
    m_openPrintDialogButton->setTitle(YLocalizedString("Open print dialog", "[Mac] Print Sheet - radio button").get());
    m_openDocumentButton->setTitle(YLocalizedString("Open document", "[Mac] Print Sheet - radio button").get());
    m_okButton->setTitle(YLocalizedString("OK", "").get());
    m_cancelButton->setTitle(YLocalizedString("Cancel", "").get());
}

void HVViewerPrintSheetController::awakeFromNib()
{
    localizeThis();
    // An empty list turns off both the first choice and the selector, which then shows a
    // placeholder. With two printers the default click ends with action 0, with none it ends with
    // action 2.
    const bool printers = m_printerNames->count() > 0;
    m_printButton->setEnabled(printers);
    for (uint64_t i = 0; i < m_printerNames->count(); ++i)
        if (YString* name = YCastPtr<YString>(m_printerNames->objectAtIndex(i))) m_printerSelector->addItemWithTitle(name);
    if (!printers)
        m_printerSelector->addItemWithTitle(
            YLocalizedString("No printers available", "[Mac] Print Sheet - selector item").get());
    m_printerSelector->setEnabled(printers);
    // The placeholder is item 0 too, so a caller must look at actionIndex before it uses
    // printerIndex.
    m_printerSelector->selectItemAtIndex(0);
    // Without printers the one choice left is opening the document: the print dialog, which the
    // sheet never offers, would drop the job.
    (printers ? m_printButton : m_openDocumentButton)->performClick();
    m_titleField->setStringValue(m_documentTitle.get());
    m_openPrintDialogButton->setEnabled(false);
}

void HVViewerPrintSheetController::radioAction(HVButton* sender)
{
    // A null sender leaves the current choice as it is.
    if (!sender) return;
    m_actionIndex = sender->tag();
    // Exclusivity is kept by hand here: the state of all three buttons is set again on each click,
    // so exactly the sender is on.
    for (HVButton* radio : {m_printButton.get(), m_openPrintDialogButton.get(), m_openDocumentButton.get()})
        radio->setState(radio == sender);
}

void HVViewerPrintSheetController::okAction()
{
    YLogAction(kHVViewerPrintSheetTag, this, "ok.");
    endSheet(kReturnOK);
}

void HVViewerPrintSheetController::cancelAction()
{
    YLogAction(kHVViewerPrintSheetTag, this, "cancel.");
    endSheet(kReturnCancel);
}

void HVViewerPrintSheetController::endSheet(int64_t code)
{
    // Only the parent can end the sheet; when the window is not attached as one, this does
    // nothing.
    if (HVUIWindow* parent = m_window->sheetParent()) parent->endSheet(m_window.get(), code);
}

void HVViewerPrintSheetController::beginSheetForWindow(HVUIWindow* parent, std::function<void(int64_t)> completion)
{
    // The handler holds a reference to the controller, so the caller may drop its own while the
    // sheet is up and the choice can still be read in the completion.
    YSmartPtr<HVViewerPrintSheetController> keep(this);
    parent->beginSheet(m_window.get(), [keep, completion = std::move(completion)](int64_t code) {
        if (completion) completion(code);
    });
}
