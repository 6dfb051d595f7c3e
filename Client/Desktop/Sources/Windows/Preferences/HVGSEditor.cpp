#include "Client/Desktop/Sources/Windows/Preferences/HVGSEditor.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/HTTPProto/GS/HVDefaultGSURL.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include <cmath>

const YClassName HVGSEditor::kClassName = "HVGSEditor";

namespace {

constexpr const char* kHVGSEditorTag = "GSEditor";

YSmartPtr<YString> HVGSTrimmed(const YString* text)
{
    return text ? YSmartPtr<YString>(text->stringByTrimmingWhitespace()) : YString::string();
}

} // namespace

HVGSEditor::HVGSEditor(HVServerList* serverList, YAppSettings* settings)
    : m_serverList(serverList), m_store(settings)
{
    buildWindow();
    localizeThis();
    updateControlsState();
}

HVGSEditor::~HVGSEditor()
{
    YLog(kHVGSEditorTag, this, kYLogLevelDebug, "dealloc.");
    m_gsURLField->setDelegate(nullptr);
    for (HVButton* button : {m_standardButton.get(), m_customButton.get(), m_okButton.get(), m_cancelButton.get()})
        button->setAction(nullptr);
}

void* HVGSEditor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVGSEditor::buildWindow()
{
    m_window = HVDialogParts::window(400, 160);
    m_window->setTitle(YLocalizedString("Cloud Server", "[Mac] GS Editor - window title").get());
    HVView* content = m_window->contentView();
    m_titleLabel = HVDialogParts::label(content, YRect{20, 124, 360, 17});
    m_standardButton = HVDialogParts::radio(content, YRect{20, 98, 360, 18});
    m_customButton = HVDialogParts::radio(content, YRect{20, 74, 360, 18});
    m_gsURLField = HVDialogParts::field(content, YRect{38, 48, 342, 22}, false);
    m_cancelButton = HVDialogParts::button(content, YRect{190, 10, 90, 28});
    m_okButton = HVDialogParts::button(content, YRect{290, 10, 90, 28});
    m_gsURLField->setDelegate(this);
    m_standardButton->setAction([this](HVControl*) {
        selectType(false);
        gsTypeAction();
    });
    m_customButton->setAction([this](HVControl*) {
        selectType(true);
        gsTypeAction();
    });
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
}

void HVGSEditor::localizeThis()
{
    HVDialogParts::setLocalized(m_titleLabel.get(), "Halvane Gateway", "[Mac] Cloud Server editor - title");
    HVDialogParts::setLocalized(m_standardButton.get(), "Halvane Cloud", "[Mac] Cloud Server editor - radio button");
    HVDialogParts::setLocalized(m_customButton.get(), "Custom", "[Mac] Cloud Server editor - radio button");
    // A radio takes clicks on its button and its title only.
    for (HVButton* radio : {m_standardButton.get(), m_customButton.get()})
        radio->setFrameSize(YSize{std::ceil(radio->intrinsicContentSize().width), radio->frame().height});
    HVDialogParts::setLocalized(m_okButton.get(), "OK", "");
    HVDialogParts::setLocalized(m_cancelButton.get(), "Cancel", "");
}

std::string HVGSEditor::withoutDefaultPort(const std::string& text)
{
    size_t start = text.find("://");
    if (start == std::string::npos) return text;
    std::string scheme = text.substr(0, start);
    const char* port = scheme == "https" ? ":443" : scheme == "http" ? ":80" : nullptr;
    if (!port) return text;
    size_t end = text.find_first_of("/?#", start + 3);
    if (end == std::string::npos) end = text.size();
    std::string authority = text.substr(start + 3, end - start - 3);
    size_t length = std::char_traits<char>::length(port);
    if (authority.size() <= length || authority.compare(authority.size() - length, length, port) != 0) return text;
    return text.substr(0, end - length) + text.substr(end);
}

bool HVGSEditor::isValidServiceURL(const YString* text)
{
    YSmartPtr<YURL> url = YURL::URLWithString(HVGSTrimmed(text));
    YSmartPtr<YString> scheme = url ? url->scheme() : nullptr;
    // An address without a host names no service.
    YSmartPtr<YString> host = url ? url->host() : nullptr;
    if (!host || host->length() == 0) return false;
    return scheme && (scheme->isEqualToString(YStr("http").get()) || scheme->isEqualToString(YStr("https").get()));
}

YSmartPtr<YString> HVGSEditor::currentURLText(HVServerList* serverList)
{
    HVGSConnection* session = serverList ? serverList->cloudConnection() : nullptr;
    YSmartPtr<YURL> url = session ? session->serviceURL() : nullptr;
    if (url && url->absoluteString()) return url->absoluteString();
    if (serverList && serverList->cloudServerURL()) return YSmartPtr<YString>(serverList->cloudServerURL());
    return YStr(kHVDefaultGSURL);
}

void HVGSEditor::selectType(bool custom)
{
    m_standardButton->setState(!custom);
    m_customButton->setState(custom);
}

void HVGSEditor::updateControlsState()
{
    YSmartPtr<YString> current = currentURLText(m_serverList.get());
    std::string text = withoutDefaultPort(current ? current->UTF8String() : "");
    bool standard = text == kHVDefaultGSURL;
    selectType(!standard);
    if (!standard) m_gsURLField->setStringValue(YStr(text.c_str()).get());
    m_gsURLField->setEnabled(!standard);
    validateField();
}

void HVGSEditor::validateField()
{
    m_okButton->setEnabled(m_standardButton->state() || isValidServiceURL(m_gsURLField->stringValue()));
}

void HVGSEditor::gsTypeAction()
{
    YLogAction(kHVGSEditorTag, nullptr, "type.");
    m_gsURLField->setEnabled(m_customButton->state());
    validateField();
}

void HVGSEditor::controlTextDidChange(HVTextField*) { validateField(); }

bool HVGSEditor::controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
{
    if (selector == "insertNewline:") {
        if (!m_okButton->isEnabled()) return false;
        m_okButton->performClick();
        return true;
    }
    if (selector == "cancelOperation:") {
        m_cancelButton->performClick();
        return true;
    }
    return false;
}

void HVGSEditor::okAction()
{
    YLogAction(kHVGSEditorTag, nullptr, "ok.");
    // Only an address the field check accepts leaves the editor.
    if (!m_okButton->isEnabled()) return;
    YSmartPtr<YString> address =
        m_customButton->state() ? HVGSTrimmed(m_gsURLField->stringValue()) : YStr(kHVDefaultGSURL);
    if (m_serverList) m_serverList->setCloudServerURL(address);
    if (YSmartPtr<YAppSettings> settings = m_store.settings()) {
        settings->setObjectForKey(address, YStr("gsURL").get());
        settings->synchronize();
    }
    HVDialogParts::endSheet(m_window.get(), 1);
}

void HVGSEditor::cancelAction()
{
    YLogAction(kHVGSEditorTag, nullptr, "cancel.");
    HVDialogParts::endSheet(m_window.get(), 0);
}
