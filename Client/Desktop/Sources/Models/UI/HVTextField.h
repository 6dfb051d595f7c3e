#pragma once
// The text-field role: one line of text, editable or a label, with a placeholder, a formatter
// that checks every edit, and a delegate that hears each change and sees AppKit's editing
// commands ("insertNewline:", "cancelOperation:", "moveLeft:", ...) before anyone else. A
// window's delegate may supply the field editor that handles the commands the delegate leaves;
// what neither takes, the toolkit's own editing does.

#include "Client/Desktop/Sources/Models/UI/HVControl.h"
#include "Client/Desktop/Sources/Models/UI/HVFormatter.h"

#include <string_view>

class HVTextField;

class HVTextFieldDelegate {
public:
    virtual ~HVTextFieldDelegate() = default;
    // controlTextDidChange:
    virtual void controlTextDidChange(HVTextField*) {}
    // control:textView:doCommandBySelector: true when the delegate handled the command.
    virtual bool controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
    {
        (void)selector;
        return false;
    }
    // controlTextDidEndEditing:
    virtual void controlTextDidEndEditing(HVTextField*) {}
};

// A window's own editor for its fields: hears a field take the keyboard to be edited and give it
// up again, and gets the commands the field's delegate left.
class HVFieldEditor {
public:
    virtual ~HVFieldEditor() = default;
    virtual void fieldDidBeginEditing(HVTextField*) {}
    virtual void fieldDidEndEditing(HVTextField*) {}
    virtual bool doCommandBySelector(HVTextField* field, std::string_view selector) = 0;
};

class HVTextField : public HVControl {
    Y_DECLARE_CLASS_NAME()
public:
    using HVControl::HVControl;
    void* cast(YClassName name) const override;

    YString* stringValue() const { return text_.get(); }
    void setStringValue(const YString* text);
    YString* placeholderString() const { return placeholder_.get(); }
    void setPlaceholderString(const YString* text);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool bezeled);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    const HVTextStyle& textStyle() const { return style_; }
    void setTextStyle(const HVTextStyle& style);
    HVFormatter* formatter() const { return formatter_.get(); }
    void setFormatter(HVFormatter* formatter) { formatter_ = formatter; }
    // Not retained.
    void setDelegate(HVTextFieldDelegate* delegate) { delegate_ = delegate; }
    HVTextFieldDelegate* delegate() const { return delegate_; }

    // Secure fields show bullets.
    virtual bool isSecure() const { return false; }
    YSize intrinsicContentSize() const override;
    // An editable field that takes clicks: not a label, nor a field of a table row, which the
    // table edits.
    bool canBecomeKeyView() const override { return isEditable() && acceptsClick(); }
    // A key's release goes on to the view that holds the field.
    void keyUp(const HVEvent& event) override;

    // From the toolkit: what an edit would make of the text, after the formatter (null when the
    // edit is refused; the formatter's shortened text when it cut it).
    YSmartPtr<YString> filterProposedText(const YString* proposed) const;
    // The user changed the text (already filtered): it is kept and the delegate hears it.
    void userDidEdit(const YString* text);
    // An editing command: the delegate, then the window's field editor; true when one took it.
    // Return and Escape that nobody took go on to the window's default and cancel buttons.
    bool doCommandBySelector(std::string_view selector);
    // From the toolkit: an editable field took the keyboard to be edited (the window's field
    // editor and the window hear it), and editing ended (the field lost the keyboard).
    void userDidBeginEditing();
    void userDidEndEditing();
    bool isBeingEdited() const { return editing_; }
    // Ends the edit under way as AppKit's endEditingFor: does: the delegate hears the end (the
    // text stands) and the field gives up the keyboard. Nothing when no edit is under way.
    void endEditing();
    // Puts the insertion point after the last character.
    void moveInsertionPointToEnd();
    // Selects the whole text, so that typing replaces it.
    void selectText();
    // Whether a press (and the toolkit's keyboard) goes to the field itself. A field in a table
    // row takes them only while it is being edited or the table handed it the keyboard to edit
    // it: otherwise the click is the table's (it selects the row, and a click on the selected
    // row's field starts the edit). A label (not editable) inside a control leaves its clicks
    // to the control.
    bool acceptsClick() const;

protected:
    std::unique_ptr<HVViewPeer> makePeer() override;
    void configurePeer() override;
    HVTextFieldPeer* fieldPeer();

private:
    YSmartPtr<YString> text_ = YString::string();
    YSmartPtr<YString> placeholder_;
    bool editable_ = true;
    bool bezeled_ = true;
    bool drawsBackground_ = true;
    HVTextStyle style_;
    YSmartPtr<HVFormatter> formatter_;
    HVTextFieldDelegate* delegate_ = nullptr;
    bool editing_ = false;
    // Set once the toolkit reported a begin: from then on only an edit under way can end.
    bool reportsEditing_ = false;

    HVFieldEditor* fieldEditor();
    void finishEditing();
};

class HVSecureTextField : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTextField::HVTextField;
    void* cast(YClassName name) const override;
    bool isSecure() const override { return true; }
};
