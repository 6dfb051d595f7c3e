#pragma once
// The text-view role: several lines of plain text, editable, in one font, scrolled by the toolkit.
// Every change the user makes reaches the delegate, and so do AppKit's editing commands
// ("insertTab:", ...) before the toolkit's own editing does them. Drops reach the view's own
// drag destination methods once it registers for dragged types, in place of the toolkit's text
// drop.

#include "Client/Desktop/Sources/Models/UI/HVControl.h"

#include <string>
#include <string_view>

class HVTextView;

class HVTextViewPeer : public virtual HVViewPeer {
public:
    virtual void setText(const YString* text) = 0;
    // An empty family keeps the toolkit's; a missing one falls back to its fixed-pitch font.
    virtual void setFont(const std::string& family, double size) = 0;
};

// What the view tells the object that follows its editing (the link-clicking text of the main
// window has a delegate of its own).
class HVTextViewEditingDelegate {
public:
    virtual ~HVTextViewEditingDelegate() = default;
    // textDidChange:
    virtual void textDidChange(HVTextView*) {}
    // textView:doCommandBySelector: true when the delegate handled the command.
    virtual bool textViewDoCommandBySelector(HVTextView*, std::string_view selector)
    {
        (void)selector;
        return false;
    }
};

class HVTextView : public HVControl {
    Y_DECLARE_CLASS_NAME()
public:
    using HVControl::HVControl;
    void* cast(YClassName name) const override;

    YString* string() const { return text_.get(); }
    // Replaces the whole text (the delegate hears no change).
    void setString(const YString* text);
    const std::string& fontFamily() const { return fontFamily_; }
    double fontSize() const { return fontSize_; }
    void setFont(const std::string& family, double size);
    // Not retained.
    void setDelegate(HVTextViewEditingDelegate* delegate) { delegate_ = delegate; }
    HVTextViewEditingDelegate* delegate() const { return delegate_; }
    bool acceptsFirstResponder() const override { return true; }

    // From the toolkit: the user changed the text; it is kept and the delegate hears it.
    void userDidEdit(const YString* text);
    // From the toolkit: an editing command; true when the delegate took it (the toolkit then
    // leaves it undone).
    bool doCommandBySelector(std::string_view selector);

protected:
    std::unique_ptr<HVViewPeer> makePeer() override;
    void configurePeer() override;

private:
    HVTextViewPeer* textPeer();

    YSmartPtr<YString> text_ = YString::string();
    std::string fontFamily_;
    double fontSize_ = 13;
    HVTextViewEditingDelegate* delegate_ = nullptr;
};
