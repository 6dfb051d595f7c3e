/*
 * Lays out a text field with an error sign beside it and keeps the two in step. Each setter stores
 * its value and ends in updateLayout, which attaches or detaches the subviews and then calls
 * layout, so a caller sees the new frames at once.
 */
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"

#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorIndication.h"

#include <algorithm>
#include <cmath>

const YClassName HVTextFieldWithErrorSign::kClassName = "HVTextFieldWithErrorSign";

namespace {

constexpr double kSignGap = 8;

} // namespace

HVTextFieldWithErrorSign::HVTextFieldWithErrorSign(YRect frame) : HVView(frame), m_imageView(YMake<HVPictureView>(YRect{}))
{
    setTag(-1);
}

void* HVTextFieldWithErrorSign::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVTextFieldWithErrorSign::setTextField(HVTextField* field)
{
    // Setting the same field again leaves it attached, and a former field that has since moved to
    // another parent stays there.
    if (m_textField && m_textField.get() != field && m_textField->superview() == this) m_textField->removeFromSuperview();
    m_textField = field;
    updateLayout();
}

void HVTextFieldWithErrorSign::setErrorSignImage(HVImage* image)
{
    m_errorSignImage = image;
    updateLayout();
}

void HVTextFieldWithErrorSign::setIsErrorSignShown(bool shown)
{
    if (shown != m_isErrorSignShown) {
        m_isErrorSignShown = shown;
        // The field's indication follows the flag alone, so it is switched on even while a missing
        // image hides the sign. With no field or a plain one the cast gives null.
        if (auto* indicating = dynamic_cast<HVViewWithErrorIndication*>(m_textField.get()))
            indicating->setIsErrorIndicatingShown(shown);
    }
    updateLayout();
}

void HVTextFieldWithErrorSign::updateLayout()
{
    if (m_textField && !m_textField->superview()) addSubview(m_textField.get());
    if (signShows()) {
        m_imageView->setImage(m_errorSignImage.get());
        if (!m_imageView->superview()) addSubview(m_imageView.get());
    } else if (m_imageView->superview()) {
        m_imageView->removeFromSuperview();
    }
    layout();
    setNeedsDisplay();
}

void HVTextFieldWithErrorSign::layout()
{
    if (!m_textField) return;
    YRect area = bounds();
    // For a width of 200 and a 16.7-point image the sign counts as 16: the field gets 200 - 16 - 8
    // = 176. A container narrower than sign plus gap gives a field width of 0, not a negative one.
    double signWidth = m_errorSignImage ? std::trunc(m_errorSignImage->size().width) : 0;
    // The same trailing space with and without the sign.
    m_textField->setFrame(YRect{0, 0, std::max(0.0, area.width - signWidth - kSignGap), area.height});
    if (!signShows()) return;
    double signHeight = m_errorSignImage->size().height;
    m_imageView->setFrame(YRect{area.width - signWidth, (area.height - signHeight) / 2, signWidth, signHeight});
}
