/*
 * Turns a scanner form into styled text and rebuilds the view around it whenever a form is set.
 * setHeaderStringAndScannerForm() stores the form first, since stringForMessageView() reads it;
 * the text then goes through the mark-up passes into the message view, and its measured size is
 * kept for layout() to centre the container. The picture and the message view are reused across
 * rebuilds, while the container is replaced. Clicks on links come back through the text view's
 * delegate call, which handles the help scheme itself and declines the rest.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServersPlaceholderAndCloudCredentialsView.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelperLinux.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Engine/ServerList/Sidebar/HVNetScannerForm.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <regex>
#include <string>

const YClassName HVServersPlaceholderAndCloudCredentialsView::kClassName = "HVServersPlaceholderAndCloudCredentialsView";

namespace {
constexpr double kHVPlaceholderTextWidth = 400;
constexpr double kHVPlaceholderFontSize = 13;
constexpr const char* kHVPlaceholderHelpScheme = "halvane-help://";

std::string HVPlaceholderLocalized(const std::string& key, const char* comment)
{
    return YUTF8OrEmpty(YLocalizedString(key.c_str(), comment));
}

// The product site's address without its scheme, as the invitation shows it.
std::string HVPlaceholderSiteDomain()
{
    std::string site = HVPlatformHelperLinux::kWebServer;
    const size_t scheme = site.find("://");
    // The 3 skips "://" itself; an address with no scheme is returned unchanged.
    return scheme == std::string::npos ? site : site.substr(scheme + 3);
}

// The first match of the expression in the text, case-insensitive and within one line.
bool HVPlaceholderFirstMatch(const std::string& text, const std::regex& expression, std::smatch* match)
{
    // The match holds iterators into text, so the caller must keep that very string alive and
    // unchanged while it reads positions and groups.
    return std::regex_search(text, *match, expression);
}
}

HVServersPlaceholderAndCloudCredentialsView::HVServersPlaceholderAndCloudCredentialsView()
{
    m_backgroundImageView = YMake<HVPictureView>();
    m_backgroundImageView->setImage(HVServerListImages::imageNamed("welcome_splash").get());
    // layout() reads this size back and only moves the picture, so it has to be set here.
    m_backgroundImageView->setFrameSize(m_backgroundImageView->intrinsicContentSize());
    // Added before any container, so it stays first among the subviews and the text lies over it.
    addSubview(m_backgroundImageView);
    setNeedsLayout();
}

void* HVServersPlaceholderAndCloudCredentialsView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServersPlaceholderAndCloudCredentialsView::setHeaderStringAndScannerForm(const YString* header, HVNetScannerForm* form)
{
    m_headerString = const_cast<YString*>(header);
    m_scannerForm = form;
    setupForSimpleMessage();
}

void HVServersPlaceholderAndCloudCredentialsView::cleanup()
{
    // Lets go of the form only; the text already in the message view stays until the next rebuild.
    m_scannerForm = nullptr;
}

HVAttributedText HVServersPlaceholderAndCloudCredentialsView::stringForMessageView() const
{
    // Without a form the text is empty, and the rebuild still makes a container for it.
    if (!m_scannerForm) return HVAttributedText();
    const std::string key = YUTF8OrEmpty(m_scannerForm->key());
    const std::string site = HVPlatformHelperLinux::kWebServer;
    const std::string manual = "Or, if you want to add connection manually, click the <b>New Connection</b> button at the top-left.";
    if (key == HVNetScannerForm::kStoredMainNoComputers) {
        const char* c1 = "[Mac] Server List placeholder - no computers and no cloud login (line 1)";
        const char* c2 = "[Mac] Server List placeholder - no computers and no cloud login (line 2)";
        const char* c3 = "[Mac] Server List placeholder - no computers and no cloud login (line 3)";
        // The English sentence, with its mark-up and the site already inserted, is the lookup key,
        // so another site address also means another key.
        const std::string line1 = HVPlaceholderLocalized(
            "Want easy access to all your computers from anywhere? Create account on <h=" + site + ">" +
                HVPlaceholderSiteDomain() + "</h> and sign in.",
            c1);
        const std::string line2 = HVPlaceholderLocalized(
            "For a guide on how to find nearby computers and connect over RDP and VNC, take a look at "
            "<h=halvane-help://scanners.html>Finding computers</h>.",
            c2);
        const std::string line3 = HVPlaceholderLocalized(manual, c3);
        return setupAttributedString(line1 + "\n\n" + line2 + "\n\n" + line3);
    }
    if (key == HVNetScannerForm::kStoredMainLoggedNoComputers) {
        const char* c1 = "[Mac] Server List placeholder - no computers but logged in (line 1)";
        const char* c2 = "[Mac] Server List placeholder - no computers but logged in (line 2)";
        const std::string downloads = site + "/downloads";
        const std::string line1 = HVPlaceholderLocalized(
            "Go to <h=" + downloads + ">" + downloads +
                "</h> on the target computer and install Halvane Agent. Once you add your email to Trusted Users list, "
                "your computer will appear here.",
            c1);
        const std::string line2 = HVPlaceholderLocalized(manual, c2);
        HVAttributedText text = setupAttributedString(line1 + "\n\n" + line2);
        // The block starts with an empty line.
        HVAttributedText start = setupAttributedString("\n");
        start.append(text);
        return start;
    }
    // Other forms show their own value, which may carry the same mark-up; a form without one falls
    // through to the empty text.
    if (YString* message = YCastPtr<YString>(m_scannerForm->value().get()))
        return setupAttributedString(YUTF8OrEmpty(message));
    return HVAttributedText();
}

HVAttributedText HVServersPlaceholderAndCloudCredentialsView::setupAttributedString(const std::string& source)
{
    HVAttributedText text(source, HVTextAttributes{});
    // The order matters. The plain attributes cover the whole text and would wipe out bold and
    // links if set later. Links come last and replace their whole stretch with one run, so bold
    // words inside a link lose their tags and end up in the link's style.
    applyTextAttributes(text);
    applyBoldTextAttributes(text);
    applyLinkTextAttributes(text);
    return text;
}

void HVServersPlaceholderAndCloudCredentialsView::applyTextAttributes(HVAttributedText& text)
{
    HVTextAttributes plain;
    plain.color = HVColor::serversPlaceholderTextColor();
    plain.fontSize = kHVPlaceholderFontSize;
    text.setAttributes(plain);
}

// Each turn swaps one tagged stretch for its inner text: a 4-letter word is matched with its 7
// characters of tags, 11 in all, and 4 come back. The lazy group stops at the first closing tag,
// so two bold words on a line stay two runs.
void HVServersPlaceholderAndCloudCredentialsView::applyBoldTextAttributes(HVAttributedText& text)
{
    // "." stops at line breaks, so a pair split by one stays as written.
    static const std::regex bold("<b>(.*?)</b>", std::regex::ECMAScript | std::regex::icase);
    HVTextAttributes strong;
    strong.color = HVColor::serversPlaceholderTextColor();
    strong.fontSize = kHVPlaceholderFontSize;
    strong.bold = true;
    // The loop searches a copy of the text, so the match stays readable while replace() edits the
    // original. The copy is renewed every turn because a replacement shifts all later offsets.
    std::smatch match;
    // Every replacement removes the tags, so the search ends.
    for (std::string current = text.string(); HVPlaceholderFirstMatch(current, bold, &match); current = text.string())
        text.replace(size_t(match.position(0)), size_t(match.length(0)), HVAttributedText(match[1].str(), strong));
}

void HVServersPlaceholderAndCloudCredentialsView::applyLinkTextAttributes(HVAttributedText& text)
{
    // Group 1 is the target, which moves into the attributes; group 2 is the text that stays
    // visible.
    static const std::regex link("<h=(.*?)>(.*?)</h>", std::regex::ECMAScript | std::regex::icase);
    std::smatch match;
    for (std::string current = text.string(); HVPlaceholderFirstMatch(current, link, &match); current = text.string()) {
        HVTextAttributes linked;
        linked.link = match[1].str();
        linked.color = HVColor::linkColor();
        linked.underline = true;
        linked.fontSize = kHVPlaceholderFontSize;
        text.replace(size_t(match.position(0)), size_t(match.length(0)), HVAttributedText(match[2].str(), linked));
    }
}

void HVServersPlaceholderAndCloudCredentialsView::setupForSimpleMessage()
{
    // Comes first, so that the message view is free to move into the new container.
    clearSubviews();
    const HVAttributedText text = stringForMessageView();
    // Made on the first rebuild and kept, so the delegate is set just once.
    if (!m_messageView) {
        m_messageView = YMake<HVTextViewWithoutQuickLook>();
        m_messageView->setDelegate(this);
    }
    m_messageView->setTextStorage(text);
    m_messageSize = HVTextViewWithoutQuickLook::boundingSize(stringForMessageView(), kHVPlaceholderTextWidth);
    setupLayoutForSimpleMessage();
}

void HVServersPlaceholderAndCloudCredentialsView::clearSubviews()
{
    // The message view outlives the container it sat in: it leaves it before the container goes.
    if (m_messageView) m_messageView->removeFromSuperview();
    // Walks a copy, so that taking views out does not disturb the loop.
    std::vector<YSmartPtr<HVView>> views = subviews();
    for (const YSmartPtr<HVView>& view : views)
        if (view.get() != m_backgroundImageView.get()) view->removeFromSuperview();
    m_container = nullptr;
}

void HVServersPlaceholderAndCloudCredentialsView::setupLayoutForSimpleMessage()
{
    m_container = YMake<HVView>();
    m_container->addSubview(m_messageView);
    // The message view fills its container from the origin, so layout() only has to move the
    // container.
    m_messageView->setFrame(YRect{0, 0, m_messageSize.width, m_messageSize.height});
    m_container->setFrameSize(m_messageSize);
    addSubview(m_container);
    setNeedsLayout();
}

void HVServersPlaceholderAndCloudCredentialsView::layout()
{
    // In 900 by 600, a picture 300 wide gets x 600 and a block of 400 by 64 lands at 250, 268. y
    // grows upwards, so y 0 is the bottom edge.
    const YRect area = bounds();
    const YSize picture = m_backgroundImageView->frame().size();
    m_backgroundImageView->setFrame(YRect{area.width - picture.width, 0, picture.width, picture.height});
    if (m_container)
        m_container->setFrame(YRect{(area.width - m_messageSize.width) / 2, (area.height - m_messageSize.height) / 2,
                                    m_messageSize.width, m_messageSize.height});
}

bool HVServersPlaceholderAndCloudCredentialsView::textViewClickedOnLink(HVTextViewWithoutQuickLook*, const std::string& link,
                                                                        size_t)
{
    if (link.empty()) return false;
    const std::string scheme = kHVPlaceholderHelpScheme;
    // A link shorter than the scheme simply compares unequal. The false answer leaves the click to
    // the text view, which opens the link in the browser.
    if (link.compare(0, scheme.size(), scheme) != 0) return false;
    // The scheme's 15 characters are cut off, so the guide's link asks for the page
    // "scanners.html".
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance())
        helper->openHelp(YString::stringWithUTF8String(link.substr(scheme.size()).c_str()).get());
    // Counts as handled even without a platform helper, so the text view does not try to open the
    // custom scheme itself.
    return true;
}

void HVServersPlaceholderAndCloudCredentialsView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    graphics.fillRect(dirtyRect, HVColor::sidebarSelectedRowColor());
}
