#include "Client/Desktop/Sources/Models/Controls/HVStringRequester.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVTextFieldFormatters.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVStringRequester::kClassName = "HVStringRequester";

namespace {

constexpr const char* kHVStringRequesterTag = "StringRequester";
constexpr int64_t kMaxLength = 255;

} // namespace

HVStringRequester::HVStringRequester()
{
    YLog(kHVStringRequesterTag, this, kYLogLevelDebug, "init.");
    m_labelText = YString::string();
    m_defaultText = YString::string();
    m_okButtonTitle = YLocalizedString("OK", "");
    m_placeholderText = YString::string();
    m_unallowedStrings = YArray::array();

    // The window of the nib: a label over the field, Cancel and OK at the bottom right.
    m_window = YMake<HVUIWindow>(YRect{0, 0, 400, 120});
    m_window->setShowsMainMenu(false);
    HVView* content = m_window->contentView();
    m_label = YMake<HVTextField>(YRect{20, 78, 360, 22});
    m_label->setEditable(false);
    m_label->setBezeled(false);
    m_label->setDrawsBackground(false);
    m_textField = YMake<HVTextField>(YRect{20, 52, 360, 22});
    m_cancelButton = YMake<HVButton>(YRect{196, 12, 90, 28});
    m_cancelButton->setKeyEquivalent(YString::stringWithUTF8String("\x1b"));
    m_okButton = YMake<HVButton>(YRect{290, 12, 90, 28});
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
    YSmartPtr<HVTextFieldMaxLengthFormatter> formatter = YMake<HVTextFieldMaxLengthFormatter>();
    formatter->setMaxLength(kMaxLength);
    m_textField->setFormatter(formatter.get());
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
    YLogAction(kHVStringRequesterTag, this, "ok.");
    endSheet(1);
}

void HVStringRequester::cancelAction()
{
    YLogAction(kHVStringRequesterTag, this, "cancel.");
    endSheet(0);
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
