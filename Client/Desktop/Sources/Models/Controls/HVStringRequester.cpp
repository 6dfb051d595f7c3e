#include "Client/Desktop/Sources/Models/Controls/HVStringRequester.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVTextFieldFormatters.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"

#include <pwd.h>
#include <string>
#include <unistd.h>

const YClassName HVStringRequester::kClassName = "HVStringRequester";

const HVStringRequester::Kind HVStringRequester::kName = {"StringRequester", 400, 1, 0, true};
const HVStringRequester::Kind HVStringRequester::kLockMessage = {"LockMessageRequester", 420, 0, 1, false};

namespace {

constexpr int64_t kMaxLength = 255;

} // namespace

HVStringRequester::HVStringRequester(const Kind& kind) : m_kind(kind)
{
    YLog(m_kind.logTag, this, kYLogLevelDebug, "init.");
    m_labelText = YString::string();
    m_defaultText = YString::string();
    m_okButtonTitle = YLocalizedString("OK", "");
    m_placeholderText = YString::string();
    m_unallowedStrings = YArray::array();

    // The window of the nib: a label over the field, Cancel and OK at the bottom right.
    const double width = m_kind.width;
    m_window = YMake<HVUIWindow>(YRect{0, 0, width, 120});
    m_window->setShowsMainMenu(false);
    HVView* content = m_window->contentView();
    m_label = YMake<HVTextField>(YRect{20, 78, width - 40, 22});
    m_label->setEditable(false);
    m_label->setBezeled(false);
    m_label->setDrawsBackground(false);
    m_textField = YMake<HVTextField>(YRect{20, 52, width - 40, 22});
    m_cancelButton = YMake<HVButton>(YRect{width - 204, 12, 90, 28});
    m_cancelButton->setKeyEquivalent(YString::stringWithUTF8String("\x1b"));
    m_okButton = YMake<HVButton>(YRect{width - 110, 12, 90, 28});
    m_okButton->setKeyEquivalent(YString::stringWithUTF8String("\r"));
    content->addSubview(m_label.get());
    content->addSubview(m_textField.get());
    content->addSubview(m_cancelButton.get());
    content->addSubview(m_okButton.get());
    m_textField->setDelegate(this);
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
    m_window->makeFirstResponder(m_textField.get());
    awakeFromNib();
}

HVStringRequester::~HVStringRequester()
{
    m_textField->setDelegate(nullptr);
    m_okButton->setAction(nullptr);
    m_cancelButton->setAction(nullptr);
}

void* HVStringRequester::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVStringRequester> HVStringRequester::lockMessageRequester()
{
    YSmartPtr<HVStringRequester> requester = YMake<HVStringRequester>(kLockMessage);
    requester->setTitle(YLocalizedString("Lock Message", "Lock Message Requester - window title").get());
    requester->setLabelText(
        YLocalizedString("Please provide a message for user:", "Lock Message Requester - label").get());
    YSmartPtr<YString> name = userFullName();
    requester->setDefaultText(YString::stringWithFormat(
        YLocalizedString("Screen locked by %@", "Lock Message Requester - default message").get(), name.get()));
    return requester;
}

YSmartPtr<YString> HVStringRequester::userFullName()
{
    const passwd* entry = getpwuid(geteuid());
    if (!entry) return YString::string();
    // The first field of the comment holds the full name.
    std::string full = entry->pw_gecos ? entry->pw_gecos : "";
    full = full.substr(0, full.find(','));
    if (full.empty() && entry->pw_name) full = entry->pw_name;
    YSmartPtr<YString> name = YString::stringWithUTF8String(full.c_str());
    return name ? name : YString::string();
}

void HVStringRequester::localizeThis()
{
    m_okButton->setTitle(m_okButtonTitle.get());
    m_cancelButton->setTitle(YLocalizedString("Cancel", "").get());
}

void HVStringRequester::awakeFromNib()
{
    localizeThis();
    m_label->setStringValue(m_labelText.get());
    m_textField->setStringValue(m_defaultText.get());
    m_textField->setPlaceholderString(m_placeholderText.get());
    if (m_kind.checksValue) {
        YSmartPtr<HVTextFieldMaxLengthFormatter> formatter = YMake<HVTextFieldMaxLengthFormatter>();
        formatter->setMaxLength(kMaxLength);
        m_textField->setFormatter(formatter.get());
    }
    updateOkButton();
}

void HVStringRequester::setTitle(const YString* title) { m_window->setTitle(title); }

void HVStringRequester::setLabelText(const YString* text)
{
    m_labelText = HVCopyString(text);
    m_label->setStringValue(m_labelText.get());
}

void HVStringRequester::setDefaultText(const YString* text)
{
    m_defaultText = HVCopyString(text);
    m_textField->setStringValue(m_defaultText.get());
    updateOkButton();
}

void HVStringRequester::setOkButtonTitle(const YString* title)
{
    m_okButtonTitle = HVCopyString(title);
    m_okButton->setTitle(m_okButtonTitle.get());
}

void HVStringRequester::setPlaceholderText(const YString* text)
{
    m_placeholderText = HVCopyString(text);
    m_textField->setPlaceholderString(m_placeholderText.get());
}

void HVStringRequester::setUnallowedStrings(YArray* strings)
{
    m_unallowedStrings = strings ? YSmartPtr<YArray>(strings) : YArray::array();
    updateOkButton();
}

YSmartPtr<YString> HVStringRequester::categoryName() const
{
    YString* value = m_textField->stringValue();
    if (!value) return YString::string();
    return YSmartPtr<YString>(value->stringByTrimmingWhitespace().get());
}

bool HVStringRequester::isValueCorrect() const
{
    if (!m_kind.checksValue) return true;
    YSmartPtr<YString> name = categoryName();
    if (name->length() == 0) return false;
    for (uint64_t i = 0; i < m_unallowedStrings->count(); ++i) {
        YSmartPtr<YString> refused = m_unallowedStrings->objectAtIndexAs<YString>(i);
        if (refused && name->isEqualToString(refused.get())) return false;
    }
    return true;
}

void HVStringRequester::updateOkButton() { m_okButton->setEnabled(isValueCorrect()); }

void HVStringRequester::okAction()
{
    YLogAction(m_kind.logTag, this, "ok.");
    endSheet(m_kind.okCode);
}

void HVStringRequester::cancelAction()
{
    YLogAction(m_kind.logTag, this, "cancel.");
    endSheet(m_kind.cancelCode);
}

void HVStringRequester::endSheet(int64_t code)
{
    if (HVUIWindow* parent = m_window->sheetParent()) parent->endSheet(m_window.get(), code);
}

void HVStringRequester::beginSheetForWindow(HVUIWindow* parent, std::function<void(int64_t)> completion)
{
    YSmartPtr<HVStringRequester> keep(this);
    parent->beginSheet(m_window.get(), [keep, completion = std::move(completion)](int64_t code) {
        if (completion) completion(code);
    });
}

void HVStringRequester::controlTextDidChange(HVTextField*) { updateOkButton(); }

bool HVStringRequester::controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
{
    if (selector == "insertNewline:") {
        if (!isValueCorrect()) return false;
        okAction();
        return true;
    }
    if (selector == "cancelOperation:") {
        cancelAction();
        return true;
    }
    return false;
}
