#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <cstring>

const YClassName YURL::kClassName = "YURL";

namespace {

constexpr uint64_t kNone = UINT64_MAX;

// The index of the first (or last) unit equal to `unit` in [0, length), or kNone.
uint64_t findFirst(const YString* text, YUniChar unit)
{
    const YUniChar* u = text->UTF16String();
    const uint64_t n = text->length();
    for (uint64_t i = 0; i < n; ++i)
        if (u[i] == unit) return i;
    return kNone;
}

uint64_t findLast(const YString* text, YUniChar unit)
{
    const YUniChar* u = text->UTF16String();
    for (uint64_t i = text->length(); i > 0; --i)
        if (u[i - 1] == unit) return i - 1;
    return kNone;
}

YSmartPtr<YString> before(const YString* text, uint64_t index)
{
    return text->substringToIndex(index);
}

YSmartPtr<YString> after(const YString* text, uint64_t index)
{
    return text->substringFromIndex(index + 1);
}

// A port text in radix 10 that names a TCP or UDP port; null otherwise.
YSmartPtr<YNumber> portFromText(const YString* text)
{
    int64_t value = 0;
    if (text->getLongValue(&value, 10) != 0 || value < 0 || value > 65535) return nullptr;
    return YNumber::numberWithLongLong(value);
}

// "+" as a blank, then the percent escapes; text whose escapes do not decode stays as it is.
YSmartPtr<YString> decodeQueryPart(const YString* part)
{
    YSmartPtr<YString> blanks = part->stringByReplacingOccurrencesOfString(YStr("+"), YStr(" "));
    YSmartPtr<YString> decoded = blanks->stringByReplacingPercentEscapes();
    return decoded ? decoded : blanks;
}

uint64_t hashOf(const YObject* object)
{
    return object ? object->hash() : 0;
}

} // namespace

YSmartPtr<YURL> YURL::URLWithString(const YString* text)
{
    if (!text) return nullptr;
    YSmartPtr<YURL> url = YMake<YURL>();
    if (!url->parseString(text)) return nullptr;
    return url;
}

YSmartPtr<YURL> YURL::URLWithComponents(const YString* scheme, const YString* host, const YNumber* port,
                                        const YString* path, const YString* query, const YString* user,
                                        const YString* password)
{
    YSmartPtr<YURL> url = YMake<YURL>();
    url->scheme_ = const_cast<YString*>(scheme);
    url->host_ = const_cast<YString*>(host);
    url->port_ = const_cast<YNumber*>(port);
    url->path_ = const_cast<YString*>(path);
    url->query_ = const_cast<YString*>(query);
    url->user_ = const_cast<YString*>(user);
    url->password_ = const_cast<YString*>(password);
    return url;
}

bool YURL::parseString(const YString* text)
{
    const uint64_t colon = findFirst(text, ':');
    if (colon == kNone) return false;
    scheme_ = before(text, colon);
    YSmartPtr<YString> rest = after(text, colon);

    if (const uint64_t hash = findLast(rest, '#'); hash != kNone) {
        fragment_ = after(rest, hash);
        rest = before(rest, hash);
    }
    if (const uint64_t question = findLast(rest, '?'); question != kNone) {
        query_ = after(rest, question);
        rest = before(rest, question);
    }

    const YUniChar* u = rest->UTF16String();
    if (rest->length() == 0 || u[0] != '/') return false;
    if (rest->length() < 2 || u[1] != '/') {
        YLog("YURL", this, kYLogLevelDebug, "notimpl");
        return false;
    }
    rest = rest->substringFromIndex(2);

    YSmartPtr<YString> authority = rest;
    if (const uint64_t slash = findFirst(rest, '/'); slash != kNone) {
        path_ = rest->substringFromIndex(slash);
        authority = before(rest, slash);
    } else {
        path_ = YString::string();
    }
    return parseAuthority(authority);
}

bool YURL::parseAuthority(const YString* authority)
{
    YSmartPtr<YString> hostAndPort = const_cast<YString*>(authority);
    if (const uint64_t at = findFirst(authority, '@'); at != kNone) {
        YSmartPtr<YString> userInfo = before(authority, at);
        hostAndPort = after(authority, at);
        if (const uint64_t colon = findFirst(userInfo, ':'); colon != kNone) {
            user_ = before(userInfo, colon);
            password_ = after(userInfo, colon);
        } else {
            user_ = userInfo;
        }
    }
    return parseHostAndPort(hostAndPort);
}

bool YURL::parseHostAndPort(const YString* text)
{
    const YUniChar* u = text->UTF16String();
    const uint64_t n = text->length();
    if (n > 2 && u[0] == '[') {
        const uint64_t close = findFirst(text, ']');
        if (close == kNone) return false;
        host_ = text->substringToIndex(close + 1);
        if (close + 1 == n) {
            port_ = defaultPortForScheme(scheme_);
            return true;
        }
        // Anything after the bracket other than a port is malformed, not silently dropped.
        if (u[close + 1] != ':') return false;
        port_ = portFromText(text->substringFromIndex(close + 2));
        return port_ != nullptr;
    }
    const uint64_t colon = findLast(text, ':');
    if (colon == kNone) {
        host_ = const_cast<YString*>(text);
        port_ = defaultPortForScheme(scheme_);
        return true;
    }
    host_ = before(text, colon);
    port_ = portFromText(after(text, colon));
    return port_ != nullptr;
}

YSmartPtr<YString> YURL::format(bool absolute, bool maskPassword) const
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    if (absolute) {
        out->appendString(scheme_);
        out->appendCString("://", kYStringEncodingASCII);
        if (user_) {
            out->appendString(user_);
            if (password_) {
                out->appendCharacter(':');
                if (maskPassword)
                    out->appendCString("***", kYStringEncodingASCII);
                else
                    out->appendString(password_);
            }
            out->appendCharacter('@');
        }
        out->appendString(host_);
        if (port_) out->appendFormat(":%lld", static_cast<long long>(port_->longLongValue()));
    }
    if (path_ && path_->length() > 0)
        out->appendString(path_);
    else if (!absolute)
        out->appendCharacter('/');
    if (query_ && query_->length() > 0) {
        out->appendCharacter('?');
        out->appendString(query_);
    }
    if (fragment_ && fragment_->length() > 0) {
        out->appendCharacter('#');
        out->appendString(fragment_);
    }
    return out;
}

YSmartPtr<YString> YURL::stringWithOptions(bool absolute) const
{
    return format(absolute, false);
}

YSmartPtr<YString> YURL::absoluteString() const
{
    return stringWithOptions(true);
}

YSmartPtr<YString> YURL::relativeString() const
{
    return stringWithOptions(false);
}

YSmartPtr<YMutableDictionary> YURL::dictionaryFromQueryString(const YString* text)
{
    YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
    if (!text || text->length() == 0) return result;
    YSmartPtr<YArray> parts = text->componentsSeparatedByString(YStr("&"));
    for (uint64_t i = 0; parts && i < parts->count(); ++i) {
        YSmartPtr<YString> part = parts->stringAtIndex(i);
        if (!part) continue;
        const uint64_t equals = findFirst(part, '=');
        if (equals == kNone) continue;
        YSmartPtr<YString> key = decodeQueryPart(before(part, equals));
        YSmartPtr<YString> value = decodeQueryPart(after(part, equals));
        result->setObjectForKey(value, key);
    }
    return result;
}

YSmartPtr<YString> YURL::queryStringFromDictionary(const YDictionary* dictionary)
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    if (!dictionary) return out;
    YDictionaryIterator keys(dictionary, true);
    while (YSmartPtr<YObject> keyObject = keys.next()) {
        YSmartPtr<YString> key = YCast<YString>(keyObject);
        if (!key) continue;
        YSmartPtr<YString> escapedKey = key->stringByAddingPercentEscapes();
        if (!escapedKey) continue;
        if (out->length() > 0) out->appendCharacter('&');
        out->appendString(escapedKey);
        YSmartPtr<YString> value = dictionary->stringForKey(key);
        YSmartPtr<YString> escapedValue = value ? value->stringByAddingPercentEscapes() : nullptr;
        if (escapedValue && escapedValue->length() > 0) {
            out->appendCharacter('=');
            out->appendString(escapedValue);
        }
    }
    return out;
}

YSmartPtr<YMutableDictionary> YURL::parameters() const
{
    if (!query_ && !fragment_) return nullptr;
    YSmartPtr<YMutableDictionary> result = dictionaryFromQueryString(query_);
    if (fragment_) result->addEntriesFromDictionary(dictionaryFromQueryString(fragment_));
    return result;
}

YSmartPtr<YNumber> YURL::defaultPortForScheme(const YString* scheme)
{
    if (!scheme) return nullptr;
    struct Entry {
        const char* scheme;
        int32_t port;
    };
    static const Entry kDefaults[] = {{"http", 80}, {"ws", 80},  {"https", 443}, {"wss", 443},
                                      {"vnc", 5900}, {"ssh", 22}, {"rdp", 3389}};
    const char* name = scheme->UTF8String();
    if (!name) return nullptr;
    for (const Entry& entry : kDefaults)
        if (std::strcmp(name, entry.scheme) == 0) return YNumber::numberWithLongLong(entry.port);
    return nullptr;
}

bool YURL::isEqual(const YObject* other) const
{
    const YURL* url = YCastPtr<YURL>(other);
    if (!url) return false;
    return absoluteString()->isEqualToString(url->absoluteString());
}

uint64_t YURL::hash() const
{
    return hashOf(scheme_) ^ hashOf(host_) ^ hashOf(query_) ^ hashOf(fragment_) ^ hashOf(path_) ^
           hashOf(port_) ^ hashOf(user_) ^ hashOf(password_);
}

YSmartPtr<YString> YURL::description() const
{
    return YString::stringWithFormat("<YURL: %Y>", format(true, true).get());
}

YSmartPtr<YObject> YURL::copy() const
{
    return URLWithString(absoluteString());
}

YSmartPtr<YObject> YURL::mutableCopy() const
{
    return nullptr;
}

void* YURL::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
