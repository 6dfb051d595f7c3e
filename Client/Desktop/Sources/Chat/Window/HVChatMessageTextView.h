#pragma once
// The text of a message, drawn by the view itself in its own style, so that a failed message
// shows in red and the sender line in bold on every toolkit; it wraps at word breaks.

#include "Client/Desktop/Sources/UI/HVGraphics.h"
#include "Client/Desktop/Sources/UI/HVView.h"

class HVChatMessageTextView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVChatMessageTextView(const HVTextStyle& style);
    void* cast(YClassName name) const override;

    YString* stringValue() const { return m_text.get(); }
    void setStringValue(const YString* text);
    const HVTextStyle& textStyle() const { return m_style; }
    void setTextStyle(const HVTextStyle& style);

    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    YSmartPtr<YString> m_text;
    HVTextStyle m_style;
};
