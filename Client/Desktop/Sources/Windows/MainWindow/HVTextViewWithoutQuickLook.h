#pragma once
// The text view of the empty list's message: attributed text wrapped at word breaks to the
// view's width, drawn run by run, not editable; a click on a link asks the delegate first and
// otherwise opens the link in the browser. It offers no preview of its text or links.

#include "Client/Desktop/Sources/Windows/MainWindow/HVAttributedText.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <string>
#include <vector>

class HVTextViewWithoutQuickLook;

class HVTextViewDelegate {
public:
    virtual ~HVTextViewDelegate() = default;
    // textView:clickedOnLink:atIndex: true when the delegate handled the click.
    virtual bool textViewClickedOnLink(HVTextViewWithoutQuickLook* view, const std::string& link, size_t index) = 0;
};

class HVTextViewWithoutQuickLook : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    // One laid-out piece: a word or the blanks after it, in one run's attributes.
    struct Fragment {
        std::string text;
        HVTextAttributes attributes;
        YRect rect;
        size_t index = 0;
    };

    void* cast(YClassName name) const override;

    void setDelegate(HVTextViewDelegate* delegate) { m_delegate = delegate; }
    HVTextViewDelegate* delegate() const { return m_delegate; }
    const HVAttributedText& textStorage() const { return m_text; }
    void setTextStorage(const HVAttributedText& text);
    // The text's size laid out at the width from the top, in whole points rounded up.
    static YSize boundingSize(const HVAttributedText& text, double width);
    // The pieces as drawn in the bounds.
    std::vector<Fragment> fragments() const;
    // No preview of any range: null.
    YObject* quickLookPreviewableItemsInRanges() const { return nullptr; }
    // A click at a point of the view: the link there, handed to the delegate or opened.
    void clickAt(YPoint point);

    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    void mouseUp(const HVEvent& event) override;

private:
    // Lines top-down from y = 0 (downwards), at the width.
    static std::vector<Fragment> layoutText(const HVAttributedText& text, double width, YSize* used);

    HVAttributedText m_text;
    HVTextViewDelegate* m_delegate = nullptr;
};
