/*
 * Builds the window that asks about an RDP server's certificate and reports the answer to its
 * delegate. The constructor puts the views at provisional places, and awakeFromNib then fits the
 * label and the window to the text and adds the details. Accept takes itself off as the window's
 * delegate before closing, so only the other closes run through windowWillClose, which reports a
 * refusal.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPCertificateWindowController.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVRDPCertificateScrollView::kClassName = "HVRDPCertificateScrollView";
const YClassName HVRDPCertificateWindowController::kClassName = "HVRDPCertificateWindowController";

namespace {

constexpr const char* kHVRDPCertWndTag = "RDPCertWnd";
// The window: the question on top, the details under it, Cancel and Accept at the bottom right.
constexpr double kHVRDPCertWndWidth = 440;
// A starting height only; awakeFromNib replaces it once the label has been measured.
constexpr double kHVRDPCertWndHeight = 420;

} // namespace

void* HVRDPCertificateScrollView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVScrollableView::cast(name);
}

void HVRDPCertificateScrollView::setDocumentView(HVView* view)
{
    // The old view has to leave the subviews first, while m_documentView still points to it.
    if (m_documentView) m_documentView->removeFromSuperview();
    m_documentView = view;
    // Null is allowed and leaves the scroll view empty, with a content height of 0.
    if (view) addSubview(view);
    setNeedsLayout();
}

double HVRDPCertificateScrollView::contentHeight() const { return m_documentView ? m_documentView->frame().height : 0; }

void HVRDPCertificateScrollView::tile()
{
    if (!m_documentView) return;
    // At 400 wide the details get 400; in a scroll view of 700 they would stop at 600. Their
    // height is left as it is.
    double width = std::min(frame().width, HVRDPCertificateWindowController::kDetailsMaxWidth);
    m_documentView->setFrame(viewRectForContent(0, 0, width, m_documentView->frame().height));
}

HVRDPCertificateWindowController::HVRDPCertificateWindowController(const HVRDPServerIdentity& identity,
                                                                   const YString* labelText, const YString* windowTitle)
    : m_identity(identity),
      m_labelText(HVCopyString(labelText)), m_windowTitle(HVCopyString(windowTitle))
{
    m_window = YMake<HVRDPCertificateWindow>(YRect{0, 0, kHVRDPCertWndWidth, kHVRDPCertWndHeight});
    m_window->setShowsMainMenu(false);
    m_window->setContentView(YMake<HVRDPCertificateWindowContentView>(YRect{0, 0, kHVRDPCertWndWidth, kHVRDPCertWndHeight}).get());
    // The y and the height are provisional, but the width of 400 counts: the label wraps its text
    // at it when measured.
    m_label = YMake<HVInitDialogTextField>(YRect{20, 0, 400, 17});
    m_label->setEditable(false);
    m_label->setBezeled(false);
    m_label->setDrawsBackground(false);
    m_scrollView = YMake<HVRDPCertificateScrollView>(YRect{20, 60, 400, 300});
    m_button = YMake<HVButton>(YRect{kHVRDPCertWndWidth - 20 - 100, 16, 100, 28});
    m_button->setAction([this](HVControl*) { acceptAction(); });
    // Counted back from the right edge: Accept starts at 440 - 20 - 100 = 320, and Cancel at 320 -
    // 12 - 100 = 208.
    m_cancelButton = YMake<HVButton>(YRect{kHVRDPCertWndWidth - 20 - 100 - 12 - 100, 16, 100, 28});
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
    HVView* content = m_window->contentView();
    content->addSubview(m_label.get());
    content->addSubview(m_scrollView.get());
    content->addSubview(m_cancelButton.get());
    content->addSubview(m_button.get());
    m_window->setDelegate(this);
    awakeFromNib();
}

HVRDPCertificateWindowController::~HVRDPCertificateWindowController()
{
    // The window and the buttons can be held by others for longer than this object, and both
    // actions capture this, so the ways back are cut here.
    m_window->setDelegate(nullptr);
    m_button->setAction(nullptr);
    m_cancelButton->setAction(nullptr);
}

void* HVRDPCertificateWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVRDPCertificateWindowController::awakeFromNib()
{
    m_window->setTitle(m_windowTitle.get());
    // The text must be in the label before the next step measures it.
    m_label->setStringValue(m_labelText.get());
    // The question takes the lines it needs above the details; the window grows with it.
    double labelHeight = std::max(17.0, m_label->intrinsicContentSize().height);
    // The scroll view ends at 60 + 300 = 360, so the label starts at 372. A label 32 high makes
    // the window 372 + 32 + 20 = 424 high; the least height of 17 makes it 409.
    double labelY = m_scrollView->frame().y + m_scrollView->frame().height + 12;
    m_label->setFrame(YRect{20, labelY, 400, labelHeight});
    double height = labelY + labelHeight + 20;
    m_window->contentView()->setFrameSize(YSize{kHVRDPCertWndWidth, height});
    YRect frame = m_window->frame();
    m_window->setFrame(YRect{frame.x, frame.y, kHVRDPCertWndWidth, height});
    m_button->setTitle(YLocalizedString("Accept", "[Mac] Init Dialog - RDP cert acceptance window").get());
    m_cancelButton->setTitle(YLocalizedString("Cancel", "[Mac] Init Dialog - RDP cert acceptance window").get());
    m_detailsView = YMake<HVCertificateDetailsView>(m_identity, 400);
    m_scrollView->setDocumentView(m_detailsView.get());
    // setDocumentView only marks the layout as needed; running it now puts the details in place
    // before the constructor returns.
    m_scrollView->layoutSubtreeIfNeeded();
    // Return, like Escape, refuses: accepting a certificate nothing vouches for is a click (or
    // Space on the focused Accept), never a Return pressed by reflex.
    m_cancelButton->setKeyEquivalent(YStr("\r").get());
    m_window->makeFirstResponder(m_button.get());
}

void HVRDPCertificateWindowController::acceptAction()
{
    // The delegate may give up its reference to this controller while it is being told, so one is
    // held until the method ends.
    YSmartPtr<HVRDPCertificateWindowController> keep(this);
    YLogAction(kHVRDPCertWndTag, nullptr, "accept.");
    // Without the window's delegate the close below is no refusal.
    m_window->setDelegate(nullptr);
    m_window->close();
    if (m_delegate) m_delegate->certificateAccepted(this);
}

// A refusal like any other close of the window.
void HVRDPCertificateWindowController::cancelAction()
{
    YLogAction(kHVRDPCertWndTag, nullptr, "cancel.");
    // The refusal is reported from windowWillClose; telling the delegate here as well would report
    // it twice.
    m_window->performClose();
}

void HVRDPCertificateWindowController::windowWillClose(HVUIWindow*)
{
    YSmartPtr<HVRDPCertificateWindowController> keep(this);
    YLogAction(kHVRDPCertWndTag, nullptr, "close.");
    // Cleared before the report, so closing the window again finds no delegate and the refusal is
    // told once.
    m_window->setDelegate(nullptr);
    if (m_delegate) m_delegate->certificateNotAccepted(this);
}
