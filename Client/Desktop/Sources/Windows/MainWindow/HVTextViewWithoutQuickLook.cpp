#include "Client/Desktop/Sources/Windows/MainWindow/HVTextViewWithoutQuickLook.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include <algorithm>
#include <cmath>

const YClassName HVTextViewWithoutQuickLook::kClassName = "HVTextViewWithoutQuickLook";

namespace {

YSize HVTextViewMeasure(const std::string& text, double size, bool bold = false)
{
    YSmartPtr<YString> string = YString::stringWithUTF8String(text.c_str());
    return bold ? HVUIBackend::shared()->boldTextSize(string.get(), size) : HVUIBackend::shared()->textSize(string.get(), size);
}

// Splits a run into words, blanks and line breaks, each kept whole.
std::vector<std::string> HVTextViewPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    for (char c : text) {
        const int kind = c == '\n' ? 2 : c == ' ' ? 1 : 0;
        const int last = pieces.empty() ? -1 : pieces.back() == "\n" ? 2 : pieces.back()[0] == ' ' ? 1 : 0;
        if (pieces.empty() || kind == 2 || last == 2 || kind != last)
            pieces.push_back(std::string(1, c));
        else
            pieces.back() += c;
    }
    return pieces;
}

} // namespace

void* HVTextViewWithoutQuickLook::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVTextViewWithoutQuickLook::setTextStorage(const HVAttributedText& text)
{
    m_text = text;
    setNeedsDisplay();
}

std::vector<HVTextViewWithoutQuickLook::Fragment> HVTextViewWithoutQuickLook::layoutText(const HVAttributedText& text,
                                                                                         double width, YSize* used)
{
    std::vector<Fragment> laid;
    double x = 0, top = 0, lineHeight = 0, widest = 0;
    size_t lineStart = 0;
    size_t index = 0;
    auto endLine = [&](double fallbackHeight) {
        const double height = lineHeight > 0 ? lineHeight : fallbackHeight;
        for (size_t i = lineStart; i < laid.size(); ++i) laid[i].rect.height = height;
        widest = std::max(widest, x);
        top += height;
        x = 0;
        lineHeight = 0;
        lineStart = laid.size();
    };
    double lastSize = 13;
    for (const HVAttributedRun& run : text.runs()) {
        lastSize = run.attributes.fontSize;
        for (const std::string& piece : HVTextViewPieces(run.text)) {
            if (piece == "\n") {
                endLine(HVTextViewMeasure(" ", run.attributes.fontSize).height);
                index += 1;
                continue;
            }
            const YSize size = HVTextViewMeasure(piece, run.attributes.fontSize, run.attributes.bold);
            const bool blank = piece[0] == ' ';
            // A word that does not fit goes to the next line; blanks at a line's end hang over.
            if (!blank && x > 0 && x + size.width > width) endLine(size.height);
            if (!(blank && x == 0 && lineStart < laid.size())) {
                laid.push_back(Fragment{piece, run.attributes, YRect{x, top, size.width, size.height}, index});
                x += size.width;
                lineHeight = std::max(lineHeight, size.height);
            }
            index += piece.size();
        }
    }
    if (x > 0 || lineStart < laid.size()) endLine(HVTextViewMeasure(" ", lastSize).height);
    if (used) {
        // Blanks hanging at a line's end do not widen the block.
        double w = 0;
        for (const Fragment& f : laid)
            if (f.text[0] != ' ') w = std::max(w, f.rect.x + f.rect.width);
        *used = YSize{std::min(w, width), top};
    }
    (void)widest;
    return laid;
}

YSize HVTextViewWithoutQuickLook::boundingSize(const HVAttributedText& text, double width)
{
    YSize used;
    layoutText(text, width, &used);
    return YSize{std::ceil(used.width), std::ceil(used.height)};
}

std::vector<HVTextViewWithoutQuickLook::Fragment> HVTextViewWithoutQuickLook::fragments() const
{
    std::vector<Fragment> laid = layoutText(m_text, bounds().width, nullptr);
    // Top-down lines into the view's bottom-left points.
    for (Fragment& f : laid) f.rect.y = bounds().height - f.rect.y - f.rect.height;
    return laid;
}

void HVTextViewWithoutQuickLook::drawRect(HVGraphics& graphics, YRect)
{
    for (const Fragment& f : fragments()) {
        if (f.text[0] == ' ' && !f.attributes.underline) continue;
        HVTextStyle style;
        style.fontSize = f.attributes.fontSize;
        style.color = f.attributes.color;
        style.bold = f.attributes.bold;
        style.underline = f.attributes.underline;
        graphics.drawText(YString::stringWithUTF8String(f.text.c_str()).get(), f.rect, style);
    }
}

void HVTextViewWithoutQuickLook::clickAt(YPoint point)
{
    YSmartPtr<HVTextViewWithoutQuickLook> keep(this);
    for (const Fragment& f : fragments()) {
        if (f.attributes.link.empty()) continue;
        if (point.x < f.rect.x || point.x >= f.rect.x + f.rect.width || point.y < f.rect.y || point.y >= f.rect.y + f.rect.height)
            continue;
        if (m_delegate && m_delegate->textViewClickedOnLink(this, f.attributes.link, f.index)) return;
        // The standard handling: the browser opens the address.
        if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance())
            helper->openURL(YString::stringWithUTF8String(f.attributes.link.c_str()).get());
        return;
    }
}

void HVTextViewWithoutQuickLook::mouseUp(const HVEvent& event)
{
    clickAt(convertPointFromWindow(event.locationInWindow));
}
