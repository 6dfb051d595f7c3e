/*
 * Shows a message's text in one of two ways, depending on whether links were found in it. Without
 * links the whole text goes to the toolkit in one call; with links, layout() cuts it into
 * positioned fragments that are drawn one by one. clickAt() runs the same layout with the same
 * font size and width, so a click is tested against the places where the links were drawn. The
 * links are found when the text is set and are kept beside it, since their positions count bytes
 * in its UTF-8 form.
 */
#include "Client/Desktop/Sources/Chat/Window/HVChatMessageTextView.h"

#include "Client/Desktop/Sources/UI/HVEvent.h"
#include "Client/Desktop/Sources/UI/HVUIBackend.h"

#include <algorithm>

const YClassName HVChatMessageTextView::kClassName = "HVChatMessageTextView";

namespace {

YSize measure(const std::string& text, double fontSize)
{
    HVUIBackend* backend = HVUIBackend::shared();
    // Without a toolkit everything measures zero.
    return backend ? backend->textSize(YString::stringWithUTF8String(text.c_str()).get(), fontSize) : YSize{0, 0};
}

std::string utf8Of(const YString* text)
{
    const char* chars = text ? text->UTF8String() : nullptr;
    return chars ? chars : "";
}

constexpr HVColorValue kLinkColor{0.0, 0.48, 1.0, 1};

} // namespace

HVChatMessageTextView::HVChatMessageTextView(const HVTextStyle& style, bool detectsLinks)
    : m_text(YString::string()), m_style(style), m_detectsLinks(detectsLinks)
{
}

void* HVChatMessageTextView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatMessageTextView::setStringValue(const YString* text)
{
    // Null becomes the empty string, so drawRect can use m_text without a check.
    m_text = text ? YSmartPtr<YString>(const_cast<YString*>(text)) : YString::string();
    // Positions found in the old text mean nothing in the new one, so the links are replaced
    // together with it.
    m_links = m_detectsLinks ? HVChatFindLinks(utf8Of(m_text)) : std::vector<HVChatLink>();
    setNeedsDisplay();
}

void HVChatMessageTextView::setTextStyle(const HVTextStyle& style)
{
    m_style = style;
    setNeedsDisplay();
}

// Words and blanks, cut also where a link begins or ends; a word that does not fit goes to the
// next line (one wider than the line stands alone on it), blanks at a line's end hang over, a
// line break starts a new line.
std::vector<HVChatMessageTextView::Fragment> HVChatMessageTextView::layout(const std::string& text,
                                                                            const std::vector<HVChatLink>& links,
                                                                            double fontSize, double width, double* height)
{
    std::vector<Fragment> laid;
    const double lineHeight = measure(" ", fontSize).height;
    double x = 0, top = 0;
    bool lineEmpty = true;
    bool wrapped = false;
    size_t i = 0;
    size_t next = 0; // the first link not yet passed
    while (i < text.size()) {
        if (text[i] == '\n') {
            x = 0;
            top += lineHeight;
            lineEmpty = true;
            wrapped = false;
            ++i;
            continue;
        }
        while (next < links.size() && links[next].location + links[next].length <= i) ++next;
        // The link that covers byte i, or null. Since next only moves forward, the links must come
        // sorted by location.
        const HVChatLink* link = next < links.size() && links[next].location <= i ? &links[next] : nullptr;
        const bool blank = text[i] == ' ' || text[i] == '\t';
        size_t end = i;
        while (end < text.size() && text[end] != '\n' && (text[end] == ' ' || text[end] == '\t') == blank) ++end;
        // The piece stops at the edge of a link.
        if (link) end = std::min(end, link->location + link->length);
        else if (next < links.size()) end = std::min(end, std::max(i + 1, links[next].location));
        std::string piece = text.substr(i, end - i);
        YSize size = measure(piece, fontSize);
        // Whether the piece continues a word begun by the fragment before it (no blank between).
        const bool continues = !laid.empty() && i > 0 && text[i - 1] != ' ' && text[i - 1] != '\t' && text[i - 1] != '\n';
        // Only the first piece of a word can move to a new line; a piece cut off at a link's edge
        // stays beside the one before it, even past the width. With 10-point characters and a
        // width of 40, "ab cd" puts "ab" at 0 and the blank at 20; "cd" would end at 50, so it
        // starts the second line.
        if (!blank && !lineEmpty && !continues && x + size.width > width) {
            x = 0;
            top += lineHeight;
            lineEmpty = true;
            wrapped = true;
        }
        if (!(blank && lineEmpty && wrapped)) {
            // The rectangle counts y downwards from the top. The fragment points into links, so
            // that vector must outlive the result and stay unchanged.
            laid.push_back(Fragment{piece, YRect{x, top, size.width, lineHeight}, link});
            x += size.width;
            lineEmpty = false;
        }
        i = end;
    }
    // A line break at the end counts the empty line after it: "a\n" is two lines high.
    if (height) *height = text.empty() ? 0 : top + lineHeight;
    return laid;
}

double HVChatMessageTextView::textHeight(const YString* text, double fontSize, double width)
{
    HVUIBackend* backend = HVUIBackend::shared();
    if (!text || !text->length() || !backend) return 0;
    std::string chars = utf8Of(text);
    std::vector<HVChatLink> links = HVChatFindLinks(chars);
    // The same split as in drawRect: text without links is wrapped by the toolkit, so the toolkit
    // must also measure it.
    if (links.empty()) return backend->wrappedTextSize(text, fontSize, width).height;
    double height = 0;
    layout(chars, links, fontSize, width, &height);
    return height;
}

void HVChatMessageTextView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVView::drawRect(graphics, dirtyRect);
    if (!m_text->length()) return;
    if (m_links.empty()) {
        graphics.drawText(m_text, bounds(), m_style);
        return;
    }
    // With links: piece by piece, each on its line, the links blue and underlined.
    YRect b = bounds();
    HVTextStyle plain = m_style;
    // The lines are already broken by layout(); the toolkit must not wrap a fragment again.
    plain.wraps = false;
    HVTextStyle linked = plain;
    linked.color = kLinkColor;
    linked.underline = true;
    for (const Fragment& f : layout(utf8Of(m_text), m_links, m_style.fontSize, b.width, nullptr)) {
        if (!f.link && f.text[0] == ' ') continue;
        YRect rect{f.rect.x, b.height - f.rect.y - f.rect.height, f.rect.width + 1, f.rect.height};
        graphics.drawText(YString::stringWithUTF8String(f.text.c_str()).get(), rect, f.link ? linked : plain);
    }
}

void HVChatMessageTextView::clickAt(YPoint point)
{
    if (m_links.empty() || !m_linkHandler) return;
    YRect b = bounds();
    for (const Fragment& f : layout(utf8Of(m_text), m_links, m_style.fontSize, b.width, nullptr)) {
        if (!f.link) continue;
        double bottom = b.height - f.rect.y - f.rect.height;
        // The right and upper edges are excluded, so a point on the border of two fragments
        // belongs to one of them.
        if (point.x >= f.rect.x && point.x < f.rect.x + f.rect.width && point.y >= bottom && point.y < bottom + f.rect.height) {
            // The copy keeps the function alive while it runs, even if m_linkHandler is replaced
            // during the call.
            std::function<void(const std::string&)> handler = m_linkHandler;
            handler(f.link->url);
            return;
        }
    }
}

void HVChatMessageTextView::mouseUp(const HVEvent& event)
{
    clickAt(convertPointFromWindow(event.locationInWindow));
}
