#pragma once
// The cells of the dialog pane: one message (with a sender line when it is the first of its
// run), a day separator, and the typing row. Each set call replaces everything the cell shows,
// so nothing of a previous row survives reuse.

#include "Client/Desktop/Sources/Windows/Chat/HVChatFade.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatIconView.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatMessageTextView.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatURLTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"

class YDate;
class YDictionary;

// "HH:mm" and "dd MMMM" (day and full month name) of a date in the local time zone.
YSmartPtr<YString> HVChatTimeText(const YDate* date);
YSmartPtr<YString> HVChatDayText(const YDate* date);

class HVChatMessageCellView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    // Fixed parts of a message row's height, and what the text's width leaves of the row's.
    static constexpr double kFirstExtraHeight = 51;
    static constexpr double kNotFirstExtraHeight = 20;
    static constexpr double kTextWidthInset = 116;
    static constexpr double kTextFontSize = 12;

    static YSmartPtr<HVChatMessageCellView> cellForFirstMessage();
    static YSmartPtr<HVChatMessageCellView> cellForNotFirstMessage();

    explicit HVChatMessageCellView(bool first);
    void* cast(YClassName name) const override;

    // Null: nothing happens.
    void setMessage(const YDictionary* message, bool own);
    // The texts' fade in, for a row just inserted; stopped when the cell is given another row.
    HVChatFade* fade() const { return m_fade.get(); }

    HVChatMessageTextView* fromTextField() const { return m_fromTextField.get(); }
    HVTextField* dateTextField() const { return m_dateTextField.get(); }
    HVChatMessageTextView* messageTextView() const { return m_messageTextView.get(); }
    HVView* errorIconView() const { return m_errorIconView.get(); }
    HVProgressIndicator* sendingIndicator() const { return m_sendingIndicator.get(); }

    void layout() override;

private:
    void applyAlpha(double alpha);

    bool m_first;
    HVColorValue m_textColor;
    YSmartPtr<HVChatFade> m_fade;
    YSmartPtr<HVChatMessageTextView> m_fromTextField;
    YSmartPtr<HVChatURLTextField> m_dateTextField;
    YSmartPtr<HVChatMessageTextView> m_messageTextView;
    YSmartPtr<HVChatIconView> m_errorIconView;
    YSmartPtr<HVProgressIndicator> m_sendingIndicator;
};

class HVChatMessageDateCellView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVChatMessageDateCellView();
    void* cast(YClassName name) const override;

    void setDate(const YDate* date);
    HVTextField* textField() const { return m_textField.get(); }
    HVChatFade* fade() const { return m_fade.get(); }
    void layout() override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    YSmartPtr<HVChatURLTextField> m_textField;
    YSmartPtr<HVChatFade> m_fade;
};

class YTimer;

class HVChatMessageTypingCellView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    // The label slides into the middle of the row while it fades in, and back down out of
    // sight while it fades out, in this many seconds.
    static constexpr double kAnimationDuration = 0.1;
    // How far below the middle of the row the hidden label stands.
    static constexpr double kHiddenOffset = 38;

    HVChatMessageTypingCellView();
    ~HVChatMessageTypingCellView() override;
    void* cast(YClassName name) const override;

    bool isTyping() const { return m_typing; }
    // Shows "Typing..." in the middle of the row, or hides it, animated from where the label
    // stands now; the same value twice leaves it where it goes.
    void setTyping(bool typing);
    YString* text() const { return m_text.get(); }
    // Points below the middle of the row, and the opacity, of the label at this moment.
    double labelOffset() const { return m_offset; }
    double labelAlpha() const { return m_alpha; }
    bool isAnimating() const { return m_timer != nullptr; }
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    void tick(YTimer* timer);
    void moveTo(double offset, double alpha);
    void stopTimer();

    bool m_typing = false;
    YSmartPtr<YString> m_text;
    double m_offset = kHiddenOffset;
    double m_alpha = 0;
    double m_fromOffset = kHiddenOffset;
    double m_fromAlpha = 0;
    uint64_t m_started = 0;
    YSmartPtr<YTimer> m_timer;
};
