#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVVNCCertificateWindowController.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVVNCCertificateWindowController::kClassName = "HVVNCCertificateWindowController";

namespace {

constexpr const char* kHVVNCCertWndTag = "VNCCertWnd";
constexpr const char* kHVVNCCertWndComment = "[Desktop] Init Dialog - VNC server identity window";
// As the RDP certificate window: the question on top, the details under it, the buttons below.
constexpr double kHVVNCCertWndWidth = 440;
constexpr double kHVVNCCertWndHeight = 420;

YSmartPtr<HVInitDialogTextField> HVVNCCertWndText(YRect frame, const YString* text)
{
    YSmartPtr<HVInitDialogTextField> field = YMake<HVInitDialogTextField>(frame);
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    HVTextStyle style;
    style.wraps = true;
    field->setTextStyle(style);
    field->setStringValue(text);
    return field;
}

} // namespace

HVVNCCertificateWindowController::HVVNCCertificateWindowController(const YString* server, const YData* certificate,
                                                                   const YString* windowTitle, Answer answered)
    : m_answer(std::move(answered))
{
    m_window = YMake<HVRDPCertificateWindow>(YRect{0, 0, kHVVNCCertWndWidth, kHVVNCCertWndHeight});
    m_window->setShowsMainMenu(false);
    m_window->setContentView(
        YMake<HVRDPCertificateWindowContentView>(YRect{0, 0, kHVVNCCertWndWidth, kHVVNCCertWndHeight}).get());
    m_window->setTitle(windowTitle);
    m_scrollView = YMake<HVRDPCertificateScrollView>(YRect{20, 60, 400, 300});
    m_window->contentView()->addSubview(m_scrollView.get());
    m_cancelButton = makeButton(20, 90, "Cancel", &HVVNCCertificateWindowController::cancelAction);
    m_acceptOnceButton = makeButton(kHVVNCCertWndWidth - 20 - 130 - 8 - 110, 110, "Accept Once",
                                    &HVVNCCertificateWindowController::acceptOnceAction);
    m_acceptAlwaysButton = makeButton(kHVVNCCertWndWidth - 20 - 130, 130, "Always Accept",
                                      &HVVNCCertificateWindowController::acceptAlwaysAction);
    YSmartPtr<YString> where = server ? HVCopyString(server) : YString::string();
    YSmartPtr<YString> question;
    if (certificate) {
        m_detailsView = YMake<HVCertificateDetailsView>(certificate, 400);
        m_scrollView->setDocumentView(m_detailsView.get());
        question = YString::stringWithFormat(
            YLocalizedString("The certificate of the VNC server '%@' cannot be verified back to a trusted root "
                             "certificate, or it names another host. Do you want to continue?",
                             kHVVNCCertWndComment)
                .get(),
            where.get());
    } else {
        m_anonymousField = HVVNCCertWndText(
            YRect{0, 0, 400, 60},
            YLocalizedString("Security: encrypted, identity not checked. The server shows no certificate, so "
                             "anyone on the way could pretend to be it and read what you send.",
                             kHVVNCCertWndComment)
                .get());
        m_anonymousField->setFrameSize(YSize{400, std::max(60.0, m_anonymousField->intrinsicContentSize().height)});
        m_scrollView->setDocumentView(m_anonymousField.get());
        question = YString::stringWithFormat(
            YLocalizedString("The VNC server '%@' uses TLS without a certificate: the connection is encrypted, "
                             "but its identity is not checked. Do you want to continue?",
                             kHVVNCCertWndComment)
                .get(),
            where.get());
    }
    layOut(question.get());
    m_window->setDelegate(this);
    // Return, like Escape, refuses: accepting is a click.
    m_cancelButton->setKeyEquivalent(YStr("\r").get());
    m_window->makeFirstResponder(m_cancelButton.get());
}

HVVNCCertificateWindowController::~HVVNCCertificateWindowController()
{
    m_window->setDelegate(nullptr);
    for (HVButton* button : {m_cancelButton.get(), m_acceptOnceButton.get(), m_acceptAlwaysButton.get()})
        button->setAction(nullptr);
}

void* HVVNCCertificateWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVButton> HVVNCCertificateWindowController::makeButton(double x, double width, const char* title,
                                                                 void (HVVNCCertificateWindowController::*action)())
{
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{x, 16, width, 28});
    button->setTitle(YLocalizedString(title, kHVVNCCertWndComment).get());
    button->setAction([this, action](HVControl*) { (this->*action)(); });
    m_window->contentView()->addSubview(button.get());
    return button;
}

void HVVNCCertificateWindowController::layOut(const YString* question)
{
    m_label = HVVNCCertWndText(YRect{20, 0, 400, 17}, question);
    m_window->contentView()->addSubview(m_label.get());
    // The question takes the lines it needs above the details; the window grows with it.
    const double labelHeight = std::max(17.0, m_label->intrinsicContentSize().height);
    const double labelY = m_scrollView->frame().y + m_scrollView->frame().height + 12;
    m_label->setFrame(YRect{20, labelY, 400, labelHeight});
    const double height = labelY + labelHeight + 20;
    m_window->contentView()->setFrameSize(YSize{kHVVNCCertWndWidth, height});
    const YRect frame = m_window->frame();
    m_window->setFrame(YRect{frame.x, frame.y, kHVVNCCertWndWidth, height});
    m_scrollView->layoutSubtreeIfNeeded();
}

void HVVNCCertificateWindowController::cancelAction()
{
    YLogAction(kHVVNCCertWndTag, nullptr, "cancel.");
    finish(Approval::cancel);
}

void HVVNCCertificateWindowController::acceptOnceAction()
{
    YLogAction(kHVVNCCertWndTag, nullptr, "accept once.");
    finish(Approval::acceptOnce);
}

void HVVNCCertificateWindowController::acceptAlwaysAction()
{
    YLogAction(kHVVNCCertWndTag, nullptr, "accept always.");
    finish(Approval::acceptAlways);
}

void HVVNCCertificateWindowController::windowWillClose(HVUIWindow*)
{
    YLogAction(kHVVNCCertWndTag, nullptr, "close.");
    YSmartPtr<HVVNCCertificateWindowController> keep(this);
    m_window->setDelegate(nullptr);
    Answer answer = std::move(m_answer);
    m_answer = nullptr;
    if (answer) answer(Approval::cancel);
}

void HVVNCCertificateWindowController::dismiss()
{
    YSmartPtr<HVVNCCertificateWindowController> keep(this);
    m_answer = nullptr;
    m_window->setDelegate(nullptr);
    m_window->close();
}

void HVVNCCertificateWindowController::finish(Approval approval)
{
    YSmartPtr<HVVNCCertificateWindowController> keep(this);
    Answer answer = std::move(m_answer);
    m_answer = nullptr;
    // Without the window's delegate the close below is no second answer.
    m_window->setDelegate(nullptr);
    m_window->close();
    if (answer) answer(approval);
}
