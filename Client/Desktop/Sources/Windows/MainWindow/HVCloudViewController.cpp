/*
 * Keeps one of two parts attached to a lazily built view: showSpinner() and showStatusString()
 * each detach the other part, record the new one in m_part and force a layout, and the view's
 * layout() reads m_part back to choose the frames. startWebView() remembers the address in m_url
 * before opening it, and reloadAction() opens that address again or, without one, calls the
 * owner's handler. Both go through openInBrowser(), which ends in the status part.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudViewController.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <algorithm>

const YClassName HVCloudViewController::kClassName = "HVCloudViewController";

namespace {

const char* const kHVCloudViewTag = "CloudView";
constexpr double kHVCloudViewSpinnerSide = 32;
constexpr double kHVCloudViewInset = 20;
constexpr double kHVCloudViewLabelHeight = 22;
constexpr double kHVCloudViewGap = 8;

// The root view: the part shown fills it by the rules of the part.
class HVCloudPaneView : public HVView {
public:
    // A plain pointer back to the controller, which already holds this view by smart pointer; a
    // counted one here would close a cycle.
    explicit HVCloudPaneView(HVCloudViewController* owner) : m_owner(owner) {}
    void layout() override
    {
        const YRect bounds = this->bounds();
        if (m_owner->shownPart() == HVCloudViewController::Part::spinner) {
            // Centred with a fixed side: bounds of 400 by 300 put the spinner at x 184, y 134.
            m_owner->spinner()->setFrame(YRect{(bounds.width - kHVCloudViewSpinnerSide) / 2,
                                               (bounds.height - kHVCloudViewSpinnerSide) / 2, kHVCloudViewSpinnerSide,
                                               kHVCloudViewSpinnerSide});
        } else if (m_owner->shownPart() == HVCloudViewController::Part::status) {
            const YSize button = m_owner->reloadButton()->intrinsicContentSize();
            // A pane narrower than the two insets would give a negative width: 30 points less 40
            // is -10, held at 0.
            const double width = std::max(0.0, bounds.width - 2 * kHVCloudViewInset);
            // With a button 24 high this is 22 + 8 + 24 = 54, so in a pane 300 high the container
            // sits at y 123 and the label at y 32 inside it.
            const double height = kHVCloudViewLabelHeight + kHVCloudViewGap + button.height;
            m_owner->statusContainerView()->setFrame(
                YRect{kHVCloudViewInset, (bounds.height - height) / 2, width, height});
            // Bottom-left origin: the button at the bottom, the label above it.
            m_owner->reloadButton()->setFrame(YRect{(width - button.width) / 2, 0, button.width, button.height});
            m_owner->statusLabel()->setFrame(
                YRect{0, button.height + kHVCloudViewGap, width, kHVCloudViewLabelHeight});
        }
    }

private:
    HVCloudViewController* m_owner;
};

} // namespace

HVCloudViewController::HVCloudViewController() = default;

HVCloudViewController::~HVCloudViewController()
{
    // The spinner is null when the view was never asked for, as only loadView() makes it.
    if (m_spinner) m_spinner->stopAnimation();
}

void* HVCloudViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

HVView* HVCloudViewController::view()
{
    // Builds all the parts with the view; spinner(), statusLabel() and the other accessors return
    // null until this has run once.
    if (!m_view) loadView();
    return m_view;
}

void HVCloudViewController::loadView()
{
    // The view starts without subviews. The two show methods attach a part when it is needed,
    // which matches m_part being none.
    m_view = YMake<HVCloudPaneView>(this);
    m_spinner = YMake<HVProgressIndicator>();
    m_statusContainerView = YMake<HVView>();
    m_statusLabel = YMake<HVTextField>();
    HVTextStyle style;
    style.fontSize = 16;
    style.alignment = HVTextAlignment::center;
    style.color = HVColor::systemSecondaryLabel();
    m_statusLabel->setTextStyle(style);
    m_statusLabel->setEditable(false);
    m_statusLabel->setBezeled(false);
    m_statusLabel->setDrawsBackground(false);
    m_statusLabel->setStringValue(YLocalizedString("Loading...", "[Mac] Cloud View - label"));
    m_reloadButton = YMake<HVButton>();
    m_reloadButton->setTitle(YLocalizedString("Reload", "[Mac] Cloud View - button"));
    m_reloadButton->setKeyEquivalent(YStr("\r"));
    m_reloadButton->setAction([this](HVControl*) { reloadAction(); });
    // Whenever the status part shows, Reload is there to use.
    m_reloadButton->setEnabled(true);
    m_statusContainerView->addSubview(m_statusLabel);
    m_statusContainerView->addSubview(m_reloadButton);
}

YSmartPtr<YString> HVCloudViewController::loggableAddress(const YString* address)
{
    YSmartPtr<YURL> url = address ? YURL::URLWithString(address) : nullptr;
    // An address that lacks a scheme or host, or is null, is logged as this fixed text, so its raw
    // characters do not reach the log.
    if (!url || !url->scheme() || !url->host()) return YStr("(unreadable address)");
    YSmartPtr<YMutableString> shown = YMutableString::string();
    shown->appendString(url->scheme());
    shown->appendFormat("://");
    shown->appendString(url->host());
    // A port is written only when it differs from the scheme's usual one: https with 443 loses it,
    // https with 8443 keeps ":8443". A scheme without a known default keeps whatever port it
    // names.
    YSmartPtr<YNumber> usual = YURL::defaultPortForScheme(url->scheme());
    if (url->port() && !(usual && usual->intValue() == url->port()->intValue()))
        shown->appendFormat(":%d", static_cast<int>(url->port()->intValue()));
    shown->appendString(url->path() && url->path()->length() > 0 ? url->path().get() : YStr("/").get());
    return shown;
}

void HVCloudViewController::openInBrowser(const YString* address)
{
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance()) helper->openURL(address);
    showStatusString(YLocalizedString("The page opened in your browser.", "[Mac] Cloud View - label"));
}

void HVCloudViewController::startWebView(const YString* address)
{
    YLog(kHVCloudViewTag, nullptr, kYLogLevelDebug, "starting with url: [%s].", YUTF8OrEmpty(loggableAddress(address)));
    // Null is stored too: it forgets the earlier page, so the next Reload goes to the owner's
    // handler.
    m_url = const_cast<YString*>(address);
    if (address) openInBrowser(address);
}

void HVCloudViewController::reloadAction()
{
    // A refused page is forgotten for good, and control falls into the branch below within the
    // same click. Without a check set, a remembered page is always opened again.
    if (m_url && m_pageCheck && !m_pageCheck(m_url)) {
        YLog(kHVCloudViewTag, nullptr, kYLogLevelDebug, "the page cannot be opened again.");
        m_url = nullptr;
    }
    if (!m_url) {
        YLog(kHVCloudViewTag, nullptr, kYLogLevelDebug, "reload without a page.");
        if (m_reloadHandler) m_reloadHandler();
        return;
    }
    YLog(kHVCloudViewTag, nullptr, kYLogLevelDebug, "reload, url: %s.", YUTF8OrEmpty(loggableAddress(m_url)));
    // A reference of its own keeps the string alive through the call even if m_url is replaced
    // meanwhile.
    YSmartPtr<YString> address = m_url;
    openInBrowser(address);
}

void HVCloudViewController::showSpinner()
{
    // Called for its effect: it builds the parts the next lines dereference, so a show method may
    // be the first call made on the controller.
    view();
    m_statusContainerView->removeFromSuperview();
    // Set before the forced layout below, since layout() looks at the part to decide which frames
    // to compute.
    m_part = Part::spinner;
    m_view->addSubview(m_spinner);
    m_spinner->startAnimation();
    m_view->setNeedsLayout();
    m_view->layoutSubtreeIfNeeded();
}

void HVCloudViewController::showStatusString(const YString* text)
{
    view();
    m_spinner->stopAnimation();
    m_spinner->removeFromSuperview();
    m_part = Part::status;
    // Two statuses in a row find the container already attached; only its text changes then.
    if (!m_statusContainerView->superview()) m_view->addSubview(m_statusContainerView);
    // Null text shows as an empty label above the button.
    m_statusLabel->setStringValue(text ? text : YStr("").get());
    m_reloadButton->setEnabled(true);
    m_view->setNeedsLayout();
    m_view->layoutSubtreeIfNeeded();
}
