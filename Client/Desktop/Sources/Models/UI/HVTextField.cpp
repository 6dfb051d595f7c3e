/*
 * Keeps a text field's value, look and editing state, and mirrors them to a toolkit peer once one
 * exists. Setters store first and then forward, so values set early reach the peer through
 * configurePeer. Commands go to the delegate, then to the window's field editor, then to the
 * field's own defaults. An edit begins with userDidBeginEditing and ends through finishEditing,
 * whether the toolkit reports the end or endEditing forces it.
 */
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

const YClassName HVTextField::kClassName = "HVTextField";
const YClassName HVSecureTextField::kClassName = "HVSecureTextField";

void* HVTextField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVControl::cast(name);
}

// Falls back to the base class's cast, so a secure field also answers to HVTextField's name.
void* HVSecureTextField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

std::unique_ptr<HVViewPeer> HVTextField::makePeer() { return HVUIBackend::shared()->makeTextFieldPeer(this); }

// Null until the peer is made, which is why the setters test it; hasPeer() is asked first so that
// peer() is not called without one.
HVTextFieldPeer* HVTextField::fieldPeer() { return hasPeer() ? dynamic_cast<HVTextFieldPeer*>(peer()) : nullptr; }

// Replays everything stored before the peer existed. It uses fieldPeer() untested, so it must run
// only once the peer is in place.
void HVTextField::configurePeer()
{
    HVControl::configurePeer();
    HVTextFieldPeer* field = fieldPeer();
    field->setSecure(isSecure());
    field->setEditable(editable_);
    field->setBezeled(bezeled_);
    field->setDrawsBackground(drawsBackground_);
    field->setTextStyle(style_);
    if (placeholder_) field->setPlaceholder(placeholder_.get());
    field->setText(text_.get());
}

void HVTextField::setStringValue(const YString* text)
{
    text_ = HVCopyString(text);
    if (HVTextFieldPeer* field = fieldPeer()) field->setText(text_.get());
}

void HVTextField::setPlaceholderString(const YString* text)
{
    placeholder_ = HVCopyString(text);
    if (HVTextFieldPeer* field = fieldPeer()) field->setPlaceholder(placeholder_.get());
}

void HVTextField::setEditable(bool editable)
{
    editable_ = editable;
    if (HVTextFieldPeer* field = fieldPeer()) field->setEditable(editable);
}

void HVTextField::setBezeled(bool bezeled)
{
    bezeled_ = bezeled;
    if (HVTextFieldPeer* field = fieldPeer()) field->setBezeled(bezeled);
}

void HVTextField::setDrawsBackground(bool draws)
{
    drawsBackground_ = draws;
    if (HVTextFieldPeer* field = fieldPeer()) field->setDrawsBackground(draws);
}

void HVTextField::setTextStyle(const HVTextStyle& style)
{
    style_ = style;
    if (HVTextFieldPeer* field = fieldPeer()) field->setTextStyle(style);
}

// Text measuring 40 by 14 gives 48 by 20 with a bezel and 44 by 14 without.
YSize HVTextField::intrinsicContentSize() const
{
    YSize size = HVUIBackend::shared()->textSize(text_.get(), style_.fontSize);
    // A bezel adds its inner margins.
    if (bezeled_) return YSize{size.width + 8, size.height + 6};
    return YSize{size.width + 4, size.height};
}

// Returns the proposed text when there is no formatter or it accepts the text. Otherwise the
// result is the formatter's replacement, which is null when it supplied none.
YSmartPtr<YString> HVTextField::filterProposedText(const YString* proposed) const
{
    YSmartPtr<YString> text = HVCopyString(proposed);
    if (!formatter_) return text;
    YSmartPtr<YString> replacement;
    if (formatter_->isPartialStringValid(text.get(), &replacement)) return text;
    return replacement;
}

// Stores the text without writing it to the peer and tells the delegate; setStringValue does the
// opposite on both counts.
void HVTextField::userDidEdit(const YString* text)
{
    text_ = HVCopyString(text);
    if (delegate_) delegate_->controlTextDidChange(this);
}

bool HVTextField::doCommandBySelector(std::string_view selector)
{
    // The handlers below may drop the last outside reference to the field, so it holds itself
    // until the command is done.
    YSmartPtr<HVTextField> keep(this);
    if (delegate_ && delegate_->controlTextViewDoCommandBySelector(this, selector)) return true;
    HVUIWindow* owner = window();
    if (owner && owner->delegate())
        if (HVFieldEditor* editor = owner->delegate()->fieldEditorForField(owner, this))
            if (editor->doCommandBySelector(this, selector)) return true;
    // The field's own action comes first; only when sendAction() reports false is Return offered
    // to the window as a key equivalent.
    if (selector == "insertNewline:") {
        if (sendAction()) return true;
        return owner && owner->performKeyEquivalent("\r");
    }
    if (selector == "cancelOperation:") return owner && owner->performKeyEquivalent("\x1b");
    return false;
}

HVFieldEditor* HVTextField::fieldEditor()
{
    HVUIWindow* owner = window();
    return owner && owner->delegate() ? owner->delegate()->fieldEditorForField(owner, this) : nullptr;
}

// A repeated begin, or one on a field that is not editable, is ignored. reportsEditing_ stays set
// after the edit, so userDidEndEditing can tell a second end from an end on a field that never
// reported a begin.
void HVTextField::userDidBeginEditing()
{
    if (editing_ || !editable_) return;
    YSmartPtr<HVTextField> keep(this);
    editing_ = true;
    reportsEditing_ = true;
    if (HVUIWindow* owner = window()) owner->fieldDidBeginEditing(this);
    if (HVFieldEditor* editor = fieldEditor()) editor->fieldDidBeginEditing(this);
}

void HVTextField::userDidEndEditing()
{
    // After an end of the field's own, the toolkit's report of the lost keyboard is that same end.
    if (reportsEditing_ && !editing_) return;
    YSmartPtr<HVTextField> keep(this);
    finishEditing();
}

// Clears editing_ before any callback, so a callback that calls endEditing returns at once instead
// of ending twice. The window and field editor hear only of an edit that had begun, while the
// delegate is told in either case. Callers keep the field alive across it.
void HVTextField::finishEditing()
{
    const bool wasEditing = editing_;
    editing_ = false;
    if (wasEditing) {
        if (HVUIWindow* owner = window()) owner->fieldDidEndEditing(this);
        if (HVFieldEditor* editor = fieldEditor()) editor->fieldDidEndEditing(this);
    }
    if (delegate_) delegate_->controlTextDidEndEditing(this);
}

void HVTextField::endEditing()
{
    if (!editing_) return;
    YSmartPtr<HVTextField> keep(this);
    finishEditing();
    // Given up last: editing_ is already false, so a lost-keyboard report arriving from this call
    // is dropped by userDidEndEditing.
    if (HVTextFieldPeer* field = fieldPeer()) field->resignKeyboard();
}

void HVTextField::moveInsertionPointToEnd()
{
    if (HVTextFieldPeer* field = fieldPeer()) field->moveInsertionPointToEnd();
}

void HVTextField::selectText()
{
    if (HVTextFieldPeer* field = fieldPeer()) field->selectAllText();
}

bool HVTextField::acceptsClick() const
{
    if (editing_) return true;
    // The table hands the keyboard to the field it edits.
    if (const HVUIWindow* owner = window(); owner && owner->firstResponder() == this) return true;
    // A table above refuses the click even for an editable field, since the table starts the edit
    // itself. Other controls refuse it only for labels, so an editable field inside one still
    // takes its clicks.
    for (const HVView* view = superview(); view; view = view->superview()) {
        if (YCastPtr<HVTableView>(view)) return false;
        // A label inside a control is part of what the user clicks: the control takes it.
        if (!editable_ && YCastPtr<HVControl>(view)) return false;
    }
    return true;
}

// Passes the release up unhandled, because a table above acts on Delete when the key is released.
void HVTextField::keyUp(const HVEvent& event)
{
    if (superview()) superview()->keyUp(event);
}
