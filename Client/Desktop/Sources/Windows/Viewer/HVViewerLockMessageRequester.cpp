/*
 * Builds a small window in code and runs it as a sheet that asks for one line of text. The buttons
 * and the field's key commands all end in endSheet(), which hands a return code to the parent
 * window, and that code reaches the caller's completion. The requester keeps itself alive until
 * then, so the completion can still read message(). Texts are kept in two members and put into the
 * views by localizeThis(), which has to run again after either changes.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerLockMessageRequester.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"

#include <pwd.h>
#include <string>
#include <unistd.h>

const YClassName HVViewerLockMessageRequester::kClassName = "HVViewerLockMessageRequester";

namespace {

constexpr const char* kHVViewerLockMessageRequesterTag = "LockMessageRequester";

} // namespace

HVViewerLockMessageRequester::HVViewerLockMessageRequester()
{
    YLog(kHVViewerLockMessageRequesterTag, this, kYLogLevelDebug, "init.");
    m_labelText = YLocalizedString("Please provide a message for user:", "Lock Message Requester - label");
    YSmartPtr<YString> name = userFullName();
    // When no name is found the %@ is filled with an empty string, so the field still starts with
    // the words before it.
    m_defaultText = YString::stringWithFormat(
        YLocalizedString("Screen locked by %@", "Lock Message Requester - default message").get(), name.get());

    // The window of the nib: the prompt over the field, Cancel and OK at the bottom right.
    m_window = YMake<HVUIWindow>(YRect{0, 0, 420, 120});
    m_window->setTitle(YLocalizedString("Lock Message", "Lock Message Requester - window title").get());
    m_window->setShowsMainMenu(false);
    HVView* content = m_window->contentView();
    m_label = YMake<HVTextField>(YRect{20, 78, 380, 22});
    m_label->setEditable(false);
    m_label->setBezeled(false);
    m_label->setDrawsBackground(false);
    m_textField = YMake<HVTextField>(YRect{20, 52, 380, 22});
    m_cancelButton = YMake<HVButton>(YRect{216, 12, 90, 28});
    // Escape and Return are set on the buttons as well, so the keys do not depend on the field's
    // delegate alone.
    m_cancelButton->setKeyEquivalent(YString::stringWithUTF8String("\x1b"));
    m_okButton = YMake<HVButton>(YRect{310, 12, 90, 28});
    m_okButton->setKeyEquivalent(YString::stringWithUTF8String("\r"));
    for (HVView* view : {static_cast<HVView*>(m_label.get()), static_cast<HVView*>(m_textField.get()),
                         static_cast<HVView*>(m_cancelButton.get()), static_cast<HVView*>(m_okButton.get())})
        content->addSubview(view);
    m_textField->setDelegate(this);
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
    m_window->makeFirstResponder(m_textField.get());
    localizeThis();
}

HVViewerLockMessageRequester::~HVViewerLockMessageRequester()
{
    // The field and the buttons are reference counted and hold a bare pointer to this object, so
    // the links are cut here in case a view outlives it.
    m_textField->setDelegate(nullptr);
    m_okButton->setAction(nullptr);
    m_cancelButton->setAction(nullptr);
}

void* HVViewerLockMessageRequester::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVViewerLockMessageRequester::userFullName()
{
    // The entry lives in storage that the next passwd lookup may overwrite, so its strings are
    // copied before anything else is called. The effective user counts here, not the real one.
    const passwd* entry = getpwuid(geteuid());
    if (!entry) return YString::string();
    // The first field of the comment holds the full name.
    std::string full = entry->pw_gecos ? entry->pw_gecos : "";
    // "Full Name,Room 4" becomes "Full Name"; without a comma find() gives npos and the whole
    // field stays. An empty result falls back to the login name.
    full = full.substr(0, full.find(','));
    if (full.empty() && entry->pw_name) full = entry->pw_name;
    YSmartPtr<YString> name = YString::stringWithUTF8String(full.c_str());
    return name ? name : YString::string();
}

// This writes the default text into the field again, over anything typed, even when only the label
// changed. Call the setters before the sheet is shown.
void HVViewerLockMessageRequester::localizeThis()
{
    m_label->setStringValue(m_labelText.get());
    m_textField->setStringValue(m_defaultText.get());
    m_okButton->setTitle(YLocalizedString("OK", "").get());
    m_cancelButton->setTitle(YLocalizedString("Cancel", "").get());
}

void HVViewerLockMessageRequester::setLabelText(const YString* text)
{
    m_labelText = HVCopyString(text);
    localizeThis();
}

void HVViewerLockMessageRequester::setDefaultText(const YString* text)
{
    m_defaultText = HVCopyString(text);
    localizeThis();
}

YSmartPtr<YString> HVViewerLockMessageRequester::message() const
{
    // A field holding only white space gives an empty string, so a caller that needs a message has
    // to test for that even after OK.
    YString* value = m_textField->stringValue();
    if (!value) return YString::string();
    return YSmartPtr<YString>(value->stringByTrimmingWhitespace().get());
}

void HVViewerLockMessageRequester::okAction()
{
    YLogAction(kHVViewerLockMessageRequesterTag, this, "ok.");
    endSheet(kReturnOK);
}

void HVViewerLockMessageRequester::cancelAction()
{
    YLogAction(kHVViewerLockMessageRequesterTag, this, "cancel.");
    endSheet(kReturnCancel);
}

void HVViewerLockMessageRequester::endSheet(int64_t code)
{
    // While the window is not a sheet it has no parent, and then nothing happens and no completion
    // runs.
    if (HVUIWindow* parent = m_window->sheetParent()) parent->endSheet(m_window.get(), code);
}

void HVViewerLockMessageRequester::beginSheetForWindow(HVUIWindow* parent, std::function<void(int64_t)> completion)
{
    // The completion holds this reference, so the caller may drop its own as soon as the sheet is
    // up. The parent must not be null.
    YSmartPtr<HVViewerLockMessageRequester> keep(this);
    parent->beginSheet(m_window.get(), [keep, completion = std::move(completion)](int64_t code) {
        if (completion) completion(code);
    });
}

// Returning true marks the command as handled, so the field does not act on it too; other commands
// return false and keep their usual effect.
bool HVViewerLockMessageRequester::controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
{
    if (selector == "insertNewline:") {
        okAction();
        return true;
    }
    if (selector == "cancelOperation:") {
        cancelAction();
        return true;
    }
    return false;
}
