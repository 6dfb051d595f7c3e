#pragma once
// One line of a server table cell, drawn by the view itself: the text centred vertically and
// inset by 8 points on both sides, cut at its first line break and at a length a row can show,
// so a name of any length or with line breaks stays on its row.

#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YString.h"

class HVServerTextFieldCell : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerTextFieldCell();
    void* cast(YClassName name) const override;

    // The text as given, and as it is drawn.
    YString* stringValue() const { return m_text; }
    YString* shownString() const { return m_shown; }
    void setStringValue(const YString* text);
    const HVTextStyle& textStyle() const { return m_style; }
    void setTextColor(HVColorValue color);
    // The text's rectangle in the bounds.
    virtual YRect titleRectForBounds(YRect bounds) const;
    YSize textSize() const;
    YSize intrinsicContentSize() const override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    // The line a cell shows of a text: up to its first line break, at most 256 characters.
    static YSmartPtr<YString> displayText(const YString* text);

protected:
    YSmartPtr<YString> m_text;
    YSmartPtr<YString> m_shown;
    HVTextStyle m_style;
};
