/*
 * Fills, lays out and draws the three kinds of row in the dialog pane: a message, a day separator
 * and the typing label. A set call stores the new content and asks for layout or redraw; layout()
 * then computes the frames from the bounds, with the origin at the bottom left. Message and date
 * cells own a fade whose callback recolours their texts, starting from the base colours. The
 * typing row has no subviews: a timer moves its label's offset and opacity, and drawRect paints
 * them.
 */
#include "Client/Desktop/Sources/Windows/Chat/HVChatMessageCellView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"
#include "RizuDuvadudova/YTimer.h"

#include <cmath>
#include <ctime>

const YClassName HVChatMessageCellView::kClassName = "HVChatMessageCellView";
const YClassName HVChatMessageDateCellView::kClassName = "HVChatMessageDateCellView";
const YClassName HVChatMessageTypingCellView::kClassName = "HVChatMessageTypingCellView";

namespace {

// Null for a null date, a failed conversion, or a result that does not fit the buffer; callers
// turn null into an empty string.
YSmartPtr<YString> localText(const YDate* date, const char* format)
{
    if (!date) return nullptr;
    // Rounding down rather than towards zero keeps times before 1970 in their own second: -0.5
    // becomes -1, not 0.
    time_t when = static_cast<time_t>(std::floor(date->timeIntervalSince1970()));
    struct tm local {};
    char text[64];
    if (!localtime_r(&when, &local) || strftime(text, sizeof text, format, &local) == 0) return nullptr;
    return YStr(text);
}

HVColorValue labelColor()
{
    return HVColor::isDarkTheme() ? HVColorValue{0.9, 0.9, 0.9, 1} : HVColorValue{0, 0, 0, 0.85};
}

HVColorValue secondaryLabelColor()
{
    return HVColor::isDarkTheme() ? HVColorValue{0.9, 0.9, 0.9, 0.55} : HVColorValue{0, 0, 0, 0.5};
}

HVColorValue redColor()
{
    return HVColorValue{1.0, 0.23, 0.19, 1};
}

// Multiplies the colour's own opacity by the fade's, so 0.5 at half fade gives 0.25. Callers must
// pass the unfaded colour; reading it back from the field would compound the fade at each step.
template <class Field> void setColor(Field* field, HVColorValue color, double alpha = 1)
{
    HVTextStyle style = field->textStyle();
    style.color = color;
    style.color.alpha *= alpha;
    field->setTextStyle(style);
}

constexpr double kTimeWidth = 30;
constexpr double kSpinnerSide = 10;
constexpr double kErrorIconSide = 12;

} // namespace

YSmartPtr<YString> HVChatTimeText(const YDate* date)
{
    return localText(date, "%H:%M");
}

YSmartPtr<YString> HVChatDayText(const YDate* date)
{
    return localText(date, "%d %B");
}

YSmartPtr<HVChatMessageCellView> HVChatMessageCellView::cellForFirstMessage()
{
    return YMake<HVChatMessageCellView>(true);
}

YSmartPtr<HVChatMessageCellView> HVChatMessageCellView::cellForNotFirstMessage()
{
    return YMake<HVChatMessageCellView>(false);
}

// Only a first cell gets a sender view, so m_fromTextField stays null in the others and is tested
// before use. The choice is fixed for the cell's life, and the two identifiers keep the kinds
// apart.
HVChatMessageCellView::HVChatMessageCellView(bool first)
    : m_first(first), m_dateTextField(HVChatURLTextField::label(10)),
      m_messageTextView(YMake<HVChatMessageTextView>(HVTextStyle{kTextFontSize, labelColor(), HVTextAlignment::left, false, false, true, false},
                                                      true)),
      m_errorIconView(YMake<HVChatIconView>("icon_error", kErrorIconSide)), m_sendingIndicator(YMake<HVProgressIndicator>())
{
    m_textColor = labelColor();
    m_fade = YMake<HVChatFade>([this](double alpha) { applyAlpha(alpha); });
    setIdentifier(YStr(first ? "first_message_cell" : "not_first_message_cell"));
    if (first) {
        m_fromTextField = YMake<HVChatMessageTextView>(HVTextStyle{12, labelColor(), HVTextAlignment::left, false, true, false, true});
        addSubview(m_fromTextField.get());
    }
    setColor(m_dateTextField.get(), secondaryLabelColor());
    HVTextStyle timeStyle = m_dateTextField->textStyle();
    timeStyle.alignment = HVTextAlignment::right;
    // label() turned tail truncation on; the time is widened in layout() instead of being
    // shortened.
    timeStyle.truncatesTail = false;
    m_dateTextField->setTextStyle(timeStyle);
    m_errorIconView->setToolTip(YLocalizedString("Message was not sent", "[Mac] Chat - error icon tooltip"));
    m_errorIconView->setHidden(true);
    // The spinner hides itself when stopped, so setMessage only has to start or stop it.
    m_sendingIndicator->setDisplayedWhenStopped(false);
    for (HVView* view : std::initializer_list<HVView*>{m_messageTextView, m_dateTextField, m_errorIconView, m_sendingIndicator})
        addSubview(view);
}

void* HVChatMessageCellView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatMessageCellView::setMessage(const YDictionary* message, bool own)
{
    // Returning here leaves the previous content standing; past this point each part is set, with
    // missing keys giving empty texts.
    if (!message) return;
    if (m_fromTextField) {
        YSmartPtr<YString> from = message->stringForKey(YStr("from"));
        m_fromTextField->setStringValue(own ? YLocalizedString("You", "[Mac] Chat - message from label") : from ? from : YString::string());
    }
    YSmartPtr<YNumber> status = message->numberForKey(YStr("status"));
    // A missing status becomes -1, which shows neither mark. 3 runs the spinner, 4 shows the error
    // icon and turns the text red, so the two marks are not shown together.
    int64_t value = status ? status->longLongValue() : -1;
    if (value == 3) m_sendingIndicator->startAnimation();
    else m_sendingIndicator->stopAnimation();
    m_errorIconView->setHidden(value != 4);
    // Kept in a member because applyAlpha needs the unfaded colour again at later fade steps;
    // otherwise a failed message would lose its red.
    m_textColor = value == 4 ? redColor() : labelColor();
    // Uses the fade's present opacity, so changing the message during a fade does not make the
    // text jump to full strength.
    setColor(m_messageTextView.get(), m_textColor, m_fade->alpha());
    YSmartPtr<YString> body = message->stringForKey(YStr("body"));
    m_messageTextView->setStringValue(body ? body : YString::string());
    YSmartPtr<YString> time = HVChatTimeText(message->dateForKey(YStr("ts")));
    m_dateTextField->setStringValue(time ? time : YString::string());
    setNeedsLayout();
}

// The spinner and the error mark stay as they are: they tell the state of the message.
void HVChatMessageCellView::applyAlpha(double alpha)
{
    if (m_fromTextField) setColor(m_fromTextField.get(), labelColor(), alpha);
    setColor(m_messageTextView.get(), m_textColor, alpha);
    setColor(m_dateTextField.get(), secondaryLabelColor(), alpha);
}

// First of run: sender line 12 from the top (20 high), the text 4 under it and 12 above the
// bottom; otherwise the text 10 from top and bottom. The text is indented 30, then 16 to the
// 10-wide spinner, 12 to the 30-wide time, 16 to the edge; the error icon 11 left of the time.
void HVChatMessageCellView::layout()
{
    // In a row 400 wide the time column starts at 354, the spinner at 332, and the text runs from
    // 30 to 316. A first cell 68 high has its text from 12 to 32, 20 high. The clamps to zero keep
    // a very small row from producing negative sizes.
    YRect b = bounds();
    double timeLeft = b.width - 16 - kTimeWidth;
    double spinnerLeft = timeLeft - 12 - kSpinnerSide;
    double top = m_first ? 12 : 10;
    double rowTop = b.height - (m_first ? 17 : 12);
    // The toolkit's face may need more than the 30-point column: the time grows to the left
    // into the spinner's gap rather than being cut.
    m_dateTextField->setFrame(YRect{timeLeft - 10, rowTop - 14, kTimeWidth + 10, 14});
    // This overlaps the spinner's place, which works because the status shows at most one of them.
    m_errorIconView->setFrame(YRect{timeLeft - 11 - kErrorIconSide, rowTop - kErrorIconSide, kErrorIconSide, kErrorIconSide});
    m_sendingIndicator->setFrame(YRect{spinnerLeft, b.height - (m_first ? 18 : 13) - kSpinnerSide, kSpinnerSide, kSpinnerSide});
    double textTop = b.height - top;
    if (m_fromTextField) {
        m_fromTextField->setFrame(YRect{20, b.height - 12 - 20, std::max(0.0, spinnerLeft - 16 - 20), 20});
        textTop = b.height - 12 - 20 - 4;
    }
    double bottom = m_first ? 12 : 10;
    m_messageTextView->setFrame(YRect{30, bottom, std::max(0.0, spinnerLeft - 16 - 30), std::max(0.0, textTop - bottom)});
}

HVChatMessageDateCellView::HVChatMessageDateCellView() : m_textField(HVChatURLTextField::label(10))
{
    setIdentifier(YStr("date_separator_message_cell"));
    HVTextStyle style = m_textField->textStyle();
    style.alignment = HVTextAlignment::center;
    style.color = secondaryLabelColor();
    m_textField->setTextStyle(style);
    addSubview(m_textField.get());
    // The hairlines are painted by the cell itself, so a fade step has to redraw the cell as well
    // as recolour the label.
    m_fade = YMake<HVChatFade>([this](double alpha) {
        setColor(m_textField.get(), secondaryLabelColor(), alpha);
        setNeedsDisplay();
    });
}

void* HVChatMessageDateCellView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatMessageDateCellView::setDate(const YDate* date)
{
    YSmartPtr<YString> text = HVChatDayText(date);
    m_textField->setStringValue(text ? text : YString::string());
    // The label is as wide as its text and the hairlines start from its frame, so a new date needs
    // a new layout.
    setNeedsLayout();
}

// The date in the middle, a hairline on either side 10 points away.
void HVChatMessageDateCellView::layout()
{
    YRect b = bounds();
    HVUIBackend* backend = HVUIBackend::shared();
    // Six points of slack go beside the measured text; without a backend to measure with, a fixed
    // 80 is used. A 54-wide text in a row 300 wide gets a 60-wide label at 120, and lines from 0
    // to 110 and from 190 to 300.
    double width = backend ? backend->textSize(m_textField->stringValue(), 10).width + 6 : 80;
    m_textField->setFrame(YRect{(b.width - width) / 2, (b.height - 14) / 2, width, 14});
}

void HVChatMessageDateCellView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVView::drawRect(graphics, dirtyRect);
    YRect b = bounds();
    YRect label = m_textField->frame();
    HVColorValue color = secondaryLabelColor();
    // The lines are fainter than the label and fade with it: 0.5 becomes 0.2 when fully faded in.
    color.alpha *= 0.4 * m_fade->alpha();
    graphics.setAntialiasing(false);
    // The half point centres the 1-point stroke between whole coordinates, so it fills a single
    // row: height 25 gives 12.5.
    double y = std::floor(b.height * 0.5) + 0.5;
    graphics.strokeLine(YPoint{0, y}, YPoint{std::max(0.0, label.x - 10), y}, color, 1);
    graphics.strokeLine(YPoint{label.x + label.width + 10, y}, YPoint{b.width, y}, color, 1);
    graphics.setAntialiasing(true);
}

HVChatMessageTypingCellView::HVChatMessageTypingCellView()
    : m_text(YLocalizedString("Typing...", "[Mac] Chat Window - typing label"))
{
    setIdentifier(YStr("typing_message_cell"));
}

// The timer calls back into this object, so it must be stopped before the object goes.
HVChatMessageTypingCellView::~HVChatMessageTypingCellView() { stopTimer(); }

void* HVChatMessageTypingCellView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatMessageTypingCellView::setTyping(bool typing)
{
    m_typing = typing;
    const double offset = typing ? 0 : kHiddenOffset;
    const double alpha = typing ? 1 : 0;
    // A running animation is dropped where it stands, and the new one starts from the current
    // offset and opacity. Reversing halfway therefore does not jump, though it takes the full
    // duration again.
    stopTimer();
    // Exact comparison works because the last tick stores the target values themselves, not an
    // eased result that could be rounded.
    if (m_offset == offset && m_alpha == alpha) return;
    m_fromOffset = m_offset;
    m_fromAlpha = m_alpha;
    m_started = YMonotonicMicroseconds();
    m_timer = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVChatMessageTypingCellView::tick).get(), true, nullptr,
                                     1.0 / 60);
}

void HVChatMessageTypingCellView::tick(YTimer*)
{
    const double targetOffset = m_typing ? 0 : kHiddenOffset;
    const double targetAlpha = m_typing ? 1 : 0;
    // Progress comes from elapsed time, not from counting ticks, so late ticks do not lengthen the
    // animation.
    double fraction = static_cast<double>(YMonotonicMicroseconds() - m_started) / 1e6 / kAnimationDuration;
    if (fraction >= 1) {
        stopTimer();
        moveTo(targetOffset, targetAlpha);
        return;
    }
    // Eased in and out, as the platform's default animation timing is.
    double eased = fraction * fraction * (3 - 2 * fraction);
    // 25 ms into showing, the fraction is 0.25 and the eased value 0.15625, which puts a label
    // that began at 38 at about 32.
    moveTo(m_fromOffset + (targetOffset - m_fromOffset) * eased, m_fromAlpha + (targetAlpha - m_fromAlpha) * eased);
}

void HVChatMessageTypingCellView::moveTo(double offset, double alpha)
{
    m_offset = offset;
    m_alpha = alpha;
    setNeedsDisplay();
}

void HVChatMessageTypingCellView::stopTimer()
{
    if (m_timer) m_timer->invalidate();
    m_timer = nullptr;
}

void HVChatMessageTypingCellView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVView::drawRect(graphics, dirtyRect);
    // At rest and hidden there is nothing to paint.
    if (m_alpha <= 0) return;
    YRect b = bounds();
    HVTextStyle style;
    style.fontSize = 10;
    style.color = secondaryLabelColor();
    style.color.alpha *= m_alpha;
    // Bottom-left origin: an offset below the middle is a smaller y.
    graphics.drawText(m_text, YRect{19, (b.height - 14) / 2 - m_offset, std::max(0.0, b.width - 39), 14}, style);
}
