/*
 * Plays the user's part in tests: it types, clicks, closes and resizes by calling the roles
 * directly. Typing and the fallback deletion both end in replaceText, which filters the text,
 * updates the peer and then tells the field.
 */
#include "Client/Desktop/Sources/UI/Fake/HVFakeUser.h"

#include "Client/Desktop/Sources/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/UI/HVButton.h"
#include "Client/Desktop/Sources/UI/HVTextField.h"
#include "Client/Desktop/Sources/UI/HVWindow.h"

namespace {

bool visibleInWindow(HVView* view)
{
    for (HVView* v = view; v; v = v->superview())
        if (v->isHidden()) return false;
    return true;
}

} // namespace

bool HVFakeUser::type(HVTextField* field, const std::string& text)
{
    // A field without a string counts as empty. Typing "c" after "ab" proposes "abc" as a single
    // edit.
    std::string current = field->stringValue() ? field->stringValue()->UTF8String() : "";
    return replaceText(field, current + text);
}

bool HVFakeUser::replaceText(HVTextField* field, const std::string& text)
{
    if (!field->isEditable() || !field->isEnabled()) return false;
    YSmartPtr<YString> proposed = YString::stringWithUTF8String(text.c_str());
    YSmartPtr<YString> taken = field->filterProposedText(proposed.get());
    // A null answer refuses the edit before the peer or the field has changed.
    if (!taken) return false;
    HVFakeBackend::peerOf(field);
    // The toolkit's field shows what was taken, then tells the role.
    dynamic_cast<HVTextFieldPeer*>(field->peer())->setText(taken.get());
    field->userDidEdit(taken.get());
    // Also false when the filter altered the text, although the altered text is now in the field.
    return taken->isEqualToString(proposed.get());
}

bool HVFakeUser::command(HVTextField* field, std::string_view selector)
{
    // The field has first claim on the command; the fallback deletion runs only when it declines.
    if (field->doCommandBySelector(selector)) return true;
    // The standard editing, with the insertion point at the end as typing leaves it.
    YString* text = field->stringValue();
    if (selector != "deleteBackward:" || !text || text->length() == 0) return false;
    YSmartPtr<YString> shorter = text->substringToIndex(text->length() - 1);
    return replaceText(field, shorter->UTF8String());
}

bool HVFakeUser::click(HVButton* button)
{
    if (!visibleInWindow(button)) return false;
    return button->performClick();
}

void HVFakeUser::clickCloseBox(HVWindow* window) { window->userRequestedClose(); }

YSize HVFakeUser::resize(HVWindow* window, YSize proposed)
{
    // The window's answer, not the proposal, is what it is then told it became.
    YSize size = window->userWillResize(proposed);
    window->userDidResize(size);
    return size;
}
