/*
 * Runs a two-step exchange with the service: a check that may name a message, then a mark that
 * reports how opening it went. checkForMessages starts the check, checkReplied takes the reply
 * apart, and showMessage opens the page and calls markMessage, whose answer ends in markReplied.
 * Both requests share the single slot m_activeRequest, and each callback ignores a loader that is
 * no longer in it. m_marked is true just while a mark is under way, whereas m_messageID stays set
 * afterwards, so a message can be marked again.
 */
#include "Client/Desktop/Sources/Shell/HVNotificator.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"
#include "ZoduDideruz/HTTPProto/YMIMENode.h"
#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocale.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <ctime>

const YClassName HVNotificator::kClassName = "HVNotificator";

namespace {

const char* const kHVNotificatorTag = "Notificator";

// Null text, or text without a UTF-8 form, becomes an empty string, since building a std::string
// from a null pointer is undefined.
std::string HVNotificatorUTF8(const YString* text)
{
    return text && text->UTF8String() ? text->UTF8String() : std::string();
}

bool HVNotificatorIsNumber(const std::string& text)
{
    // At most nine digits, so that std::stoll in parseArguments cannot overflow or throw; a sign,
    // a space or an empty field fails as well.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

HVNotificator::HVNotificator() : m_serviceURL(YStr(kHVNotificatorDefaultServiceURL)) {}

HVNotificator::~HVNotificator()
{
    // didLoad is connected to this object, so a loader still running is cancelled before the
    // object goes.
    if (m_activeRequest) m_activeRequest->cancel();
}

void* HVNotificator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YObject* HVNotificator::create() { return new HVNotificator; }

void HVNotificator::registerClass(YClassFactory* factory)
{
    factory->registerClass(kClassName, &create);
}

YSmartPtr<HVNotificator> HVNotificator::instance()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVNotificator>(factory->sharedInstance(true, kClassName)) : nullptr;
}

// Gives an empty string rather than null when there is no identifier, so "cid" is still sent, as
// an empty part.
YSmartPtr<YString> HVNotificator::computerID() const
{
    YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo();
    YSmartPtr<YString> uid = info ? info->deviceUID() : nullptr;
    return uid ? uid : YStr("");
}

// Builds the multipart POST for both requests, or gives null when the service address is not
// usable; callers must test for that. The parts go out in the order of the fields.
YSmartPtr<YHTTPRequest> HVNotificator::postRequest(
    const char* path, const std::vector<std::pair<const char*, YSmartPtr<YString>>>& fields) const
{
    // The path brings its own leading slash, so the base address is expected without a trailing
    // one.
    YSmartPtr<YURL> url = YURL::URLWithString(YString::stringWithFormat("%s%s", HVNotificatorUTF8(m_serviceURL).c_str(), path));
    // Only the vendor's TLS service: the computer's identifier goes with every request.
    const std::string scheme = url ? HVNotificatorUTF8(url->scheme()) : "";
    const std::string host = url ? HVNotificatorUTF8(url->host()) : "";
    // The built-in address ends in ".invalid" and so stops here, before a loader exists. The size
    // test keeps the subtraction from wrapping on hosts shorter than those 8 characters.
    if (scheme != "https" || host.empty() || (host.size() >= 8 && host.compare(host.size() - 8, 8, ".invalid") == 0))
        return nullptr;
    YSmartPtr<YMutableHTTPRequest> request = YMutableHTTPRequest::requestWithURL(url);
    request->setMethod(YStr("POST"));
    // A null value leaves its part out altogether, while an empty string is sent as an empty part.
    for (const auto& [name, value] : fields)
        if (value) request->addPart(YMIMENode::nodeWithNameAndString(YStr(name), value));
    return request;
}

void HVNotificator::setPlatformHelper(HVPlatformHelper* helper)
{
    m_platformHelper = helper;
}

YSmartPtr<HVPlatformHelper> HVNotificator::platformHelper() const
{
    // The shared helper is looked up on each call and not stored, so setting null later goes back
    // to it.
    return m_platformHelper ? m_platformHelper : HVPlatformHelper::instance();
}

void HVNotificator::checkForMessages()
{
    YLog(kHVNotificatorTag, this, kYLogLevelDebug, "checking for new messages.");
    // The slot is filled from here until the reply, and on through the mark if a message was
    // opened, so a second call in that time sends nothing.
    if (m_activeRequest) {
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "already active.");
        return;
    }
    YSmartPtr<HVPlatformHelper> helper = platformHelper();
    YSmartPtr<YString> language = YLocale::preferredLanguage();
    YSmartPtr<YHTTPRequest> request = postRequest(
        "/notifications-v1/check",
        {{"cid", computerID()},
         {"appid", helper ? helper->bundleIdentifier() : nullptr},
         {"ver", helper ? helper->shortVersion() : nullptr},
         {"build", helper ? helper->buildNumber() : nullptr},
         {"lang", language && language->length() > 0 ? language : YStr("en")}});
    if (!request) {
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "no notification service.");
        return;
    }
    m_activeRequest = YHTTPURLLoader::loaderWithRequest(request);
    // The slot is filled and the callback connected before the start, because checkReplied accepts
    // a reply only from the loader in the slot.
    m_activeRequest->didLoad.addSynchronous(this, &HVNotificator::checkReplied);
    m_activeRequest->start(kRequestTimeout);
}

// Shared by both callbacks. Only a status of 200 with a non-empty body of at most kMaxReplyLength
// bytes that yields text gets through; each refusal is logged here, so callers just return on
// null.
YSmartPtr<YString> HVNotificator::replyText(YResult code, YHTTPResponse* response, YData* body) const
{
    YLog(kHVNotificatorTag, this, kYLogLevelDebug, "server response result: %s.", YResultMessage(code));
    if (code != kYResultOK || !response) {
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "connection failed.");
        return nullptr;
    }
    if (response->statusCode() != 200) {
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "http status: %d.", static_cast<int>(response->statusCode()));
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "invalid server response: bad http status.");
        return nullptr;
    }
    YSmartPtr<YString> text = body && body->length() > 0 && body->length() <= kMaxReplyLength
                                  ? YString::stringWithData(body, kYStringEncodingUTF8)
                                  : nullptr;
    if (!text || text->length() == 0) {
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "invalid server response: bad response string.");
        return nullptr;
    }
    YLog(kHVNotificatorTag, this, kYLogLevelDebug, "server response: %s.", YUTF8OrEmpty(text));
    return text;
}

// Splits at the one "::" allowed; a second one fails the reply. "x::GET 42,640,480" gives the
// command "GET" and the argument "42,640,480": three characters, one skipped, then the rest. What
// stands before the "::" is not looked at.
bool HVNotificator::parseReply(const std::string& text, std::string* command, std::string* argument)
{
    const size_t first = text.find("::");
    if (first == std::string::npos || text.find("::", first + 2) != std::string::npos) return false;
    const std::string field = text.substr(first + 2);
    *command = field.substr(0, 3);
    *argument = field.size() >= 5 ? field.substr(4) : std::string();
    return true;
}

// Needs exactly three comma-separated fields: "42,640,480" gives "42", 640 and 480. An empty
// message ID passes, as in ",640,480", and is left for showMessage to refuse. The outputs are
// written only on success.
bool HVNotificator::parseArguments(const std::string& argument, std::string* messageID, int64_t* width, int64_t* height)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma; (comma = argument.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(argument.substr(start, comma - start));
    // The text after the last comma is a field too, even when empty, so an argument without commas
    // gives one field.
    fields.push_back(argument.substr(start));
    if (fields.size() != 3 || !HVNotificatorIsNumber(fields[1]) || !HVNotificatorIsNumber(fields[2])) return false;
    *messageID = fields[0];
    *width = std::stoll(fields[1]);
    *height = std::stoll(fields[2]);
    return true;
}

void HVNotificator::checkReplied(YHTTPURLLoader* loader, YResult code, YHTTPResponse* response, YData* body)
{
    if (loader != m_activeRequest.get()) return;
    // Holds a reference until the method returns, in case the last outside owner lets go while the
    // message is being opened.
    YSmartPtr<HVNotificator> keep = this;
    // Emptied before the reply is handled, so that markMessage finds the slot free and does not
    // cancel the loader now reporting.
    m_activeRequest = nullptr;
    YSmartPtr<YString> text = replyText(code, response, body);
    if (!text) return;
    std::string command, argument;
    if (!parseReply(HVNotificatorUTF8(text), &command, &argument)) {
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "invalid server response: bad response statements.");
        return;
    }
    if (command != "GET") {
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "invalid server response: bad command.");
        return;
    }
    YLog(kHVNotificatorTag, this, kYLogLevelDebug, "command: get message: %s.", argument.c_str());
    showMessage(argument);
}

YSmartPtr<YString> HVNotificator::getURL() const
{
    YSmartPtr<YMutableDictionary> query = YMutableDictionary::dictionary();
    query->setObjectForKey(computerID(), YStr("cid").get());
    query->setObjectForKey(m_messageID, YStr("msgid").get());
    // The current Unix time in seconds, which makes the address differ between openings of the
    // same message at different times.
    query->setObjectForKey(YString::stringWithFormat("%lld", static_cast<long long>(std::time(nullptr))), YStr("t").get());
    if (HVColor::isDarkTheme()) query->setObjectForKey(YStr("dark"), YStr("flavor").get());
    return YString::stringWithFormat("%s/notifications-v1/get?%s", HVNotificatorUTF8(m_serviceURL).c_str(),
                                     YUTF8OrEmpty(YURL::queryStringFromDictionary(query)));
}

void HVNotificator::showMessage(const std::string& argument)
{
    std::string messageID;
    int64_t width = 0, height = 0;
    if (!parseArguments(argument, &messageID, &width, &height)) {
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "invalid server response: bad args.");
        return;
    }
    if (messageID.empty()) {
        YLog(kHVNotificatorTag, this, kYLogLevelWarn, "invalid server response: no messageID.");
        return;
    }
    // A message whose mark is still under way is the one on show.
    if (m_marked) return;
    // Set before the page is opened, because both getURL and markMessage read it.
    m_messageID = YStr(messageID.c_str());
    YSmartPtr<HVPlatformHelper> helper = platformHelper();
    // Having no helper counts as a failed opening and is marked "error".
    const YResult opened = helper ? helper->openURLInBrowser(getURL()) : kYResultFail;
    markMessage(YStr(opened == kYResultOK ? "close" : "error"));
}

void HVNotificator::markMessage(const YString* action)
{
    YLog(kHVNotificatorTag, this, kYLogLevelDebug, "marking message: %s.", action ? YUTF8OrEmpty(action) : "(null)");
    if (!m_messageID) {
        YLog(kHVNotificatorTag, this, kYLogLevelWarn, "no messageID.");
        return;
    }
    if (m_marked) {
        YLog(kHVNotificatorTag, this, kYLogLevelDebug, "already marked.");
        return;
    }
    YSmartPtr<YHTTPRequest> request = postRequest(
        "/notifications-v1/mark",
        {{"cid", computerID()}, {"msgid", m_messageID}, {"action", const_cast<YString*>(action)}});
    if (!request) return;
    // Set only once a request exists: markReplied is what clears it, and without a request no
    // reply would come.
    m_marked = true;
    // Called from outside, this may find a check still running; the mark takes over the slot and
    // that check is given up.
    if (m_activeRequest) m_activeRequest->cancel();
    m_activeRequest = YHTTPURLLoader::loaderWithRequest(request);
    m_activeRequest->didLoad.addSynchronous(this, &HVNotificator::markReplied);
    m_activeRequest->start(kRequestTimeout);
}

void HVNotificator::markReplied(YHTTPURLLoader* loader, YResult code, YHTTPResponse* response, YData* body)
{
    if (loader != m_activeRequest.get()) return;
    YSmartPtr<HVNotificator> keep = this;
    m_activeRequest = nullptr;
    // Cleared whatever the outcome, so a mark that failed can be sent again; the reply's text is
    // only logged.
    m_marked = false;
    replyText(code, response, body);
}
