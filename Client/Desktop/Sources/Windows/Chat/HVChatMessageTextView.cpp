#include "Client/Desktop/Sources/Windows/Chat/HVChatMessageTextView.h"

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include <algorithm>

const YClassName HVChatMessageTextView::kClassName = "HVChatMessageTextView";

namespace {

YSize measure(const std::string& text, double fontSize)
{
    HVUIBackend* backend = HVUIBackend::shared();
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
    m_text = text ? YSmartPtr<YString>(const_cast<YString*>(text)) : YString::string();
    m_links = m_detectsLinks ? HVChatFindLinks(utf8Of(m_text)) : std::vector<HVChatLink>();
    setNeedsDisplay();
}

void HVChatMessageTextView::setTextStyle(const HVTextStyle& style)
{
    m_style = style;
    setNeedsDisplay();
}

// Words and blanks, cut also where a link begins or ends; a word (all its pieces together) that
// does not fit goes to the next line, a word wider than a whole line is broken at the line's
// end, blanks at a line's end hang over, a line break starts a new line.
std::vector<HVChatMessageTextView::Fragment> HVChatMessageTextView::layout(const std::string& text,
                                                                            const std::vector<HVChatLink>& links,
                                                                            double fontSize, double width, double* height)
{
    std::vector<Fragment> laid;
    const double lineHeight = measure(" ", fontSize).height;
    double x = 0, top = 0;
    bool lineEmpty = true;
    bool wrapped = false;
    auto newLine = [&](bool byWrap) {
        x = 0;
        top += lineHeight;
        lineEmpty = true;
        wrapped = byWrap;
    };
    std::vector<Piece> pieces = cut(text, links);
    for (size_t p = 0; p < pieces.size(); ++p) {
        const Piece& piece = pieces[p];
        if (piece.lineBreak) {
            newLine(false);
            continue;
        }
        std::string chars = text.substr(piece.location, piece.length);
        if (piece.blank) {
            if (!(lineEmpty && wrapped)) {
                double w = measure(chars, fontSize).width;
                laid.push_back(Fragment{chars, YRect{x, top, w, lineHeight}, piece.link});
                x += w;
                lineEmpty = false;
            }
            continue;
        }
        // The first piece of a word decides for the whole word whether it starts a new line.
        if (p == 0 || pieces[p - 1].blank || pieces[p - 1].lineBreak) {
            double wordWidth = 0;
            for (size_t q = p; q < pieces.size() && !pieces[q].blank && !pieces[q].lineBreak; ++q)
                wordWidth += measure(text.substr(pieces[q].location, pieces[q].length), fontSize).width;
            if (!lineEmpty && x + wordWidth > width) newLine(true);
        }
        // What does not fit of the rest of the line is broken off onto the next (never less than
        // one character on a line, so a line too narrow for any still advances).
        while (!chars.empty()) {
            double w = measure(chars, fontSize).width;
            size_t fits = x + w <= width ? chars.size() : fittingPrefix(chars, fontSize, width - x);
            if (fits == 0 && lineEmpty) fits = utf8CharacterLength(chars, 0);
            if (fits == 0) {
                newLine(true);
                continue;
            }
            std::string part = chars.substr(0, fits);
            double partWidth = fits == chars.size() ? w : measure(part, fontSize).width;
            laid.push_back(Fragment{part, YRect{x, top, partWidth, lineHeight}, piece.link});
            x += partWidth;
            lineEmpty = false;
            chars.erase(0, fits);
            if (!chars.empty()) newLine(true);
        }
    }
    if (height) *height = text.empty() ? 0 : top + lineHeight;
    return laid;
}

// The text's pieces: runs of blanks, runs of other characters, line breaks, each cut where a
// link begins or ends.
std::vector<HVChatMessageTextView::Piece> HVChatMessageTextView::cut(const std::string& text, const std::vector<HVChatLink>& links)
{
    std::vector<Piece> pieces;
    size_t i = 0;
    size_t next = 0; // the first link not yet passed
    while (i < text.size()) {
        if (text[i] == '\n') {
            pieces.push_back(Piece{i, 1, false, true, nullptr});
            ++i;
            continue;
        }
        while (next < links.size() && links[next].location + links[next].length <= i) ++next;
        const HVChatLink* link = next < links.size() && links[next].location <= i ? &links[next] : nullptr;
        const bool blank = text[i] == ' ' || text[i] == '\t';
        size_t end = i;
        while (end < text.size() && text[end] != '\n' && (text[end] == ' ' || text[end] == '\t') == blank) ++end;
        if (link) end = std::min(end, link->location + link->length);
        else if (next < links.size()) end = std::min(end, std::max(i + 1, links[next].location));
        pieces.push_back(Piece{i, end - i, blank, false, link});
        i = end;
    }
    return pieces;
}

// The longest whole-character prefix of the text no wider than the width (0 when not even one
// character fits).
size_t HVChatMessageTextView::fittingPrefix(const std::string& text, double fontSize, double width)
{
    std::vector<size_t> ends; // the byte end of each character
    for (size_t i = 0; i < text.size(); i += utf8CharacterLength(text, i)) ends.push_back(i + utf8CharacterLength(text, i));
    size_t low = 0, high = ends.size();
    while (low < high) {
        size_t middle = (low + high + 1) / 2;
        if (measure(text.substr(0, ends[middle - 1]), fontSize).width <= width) low = middle;
        else high = middle - 1;
    }
    return low ? ends[low - 1] : 0;
}

size_t HVChatMessageTextView::utf8CharacterLength(const std::string& text, size_t at)
{
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return std::min(end, text.size()) - at;
}

double HVChatMessageTextView::textHeight(const YString* text, double fontSize, double width)
{
    HVUIBackend* backend = HVUIBackend::shared();
    if (!text || !text->length() || !backend) return 0;
    std::string chars = utf8Of(text);
    std::vector<HVChatLink> links = HVChatFindLinks(chars);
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
        if (point.x >= f.rect.x && point.x < f.rect.x + f.rect.width && point.y >= bottom && point.y < bottom + f.rect.height) {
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
