/*
 * Turns Set-Cookie text into a cookie record and writes records back as header text.
 * cookieWithSetCookieHeader cuts the value at ";", reads name-value pairs from the first segment
 * and lets parseAttribute store the others, then settles the domain against the sending host. A
 * bad pair or a foreign domain refuses the whole record, while a bad attribute is merely dropped.
 * Dates go through dateFromCookieDate on the way in and through the same month table on the way
 * out.
 */
#include "ZoduDideruz/HTTPProto/YHTTPCookie.h"

#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName YHTTPCookie::kClassName = "YHTTPCookie";

namespace {

YSmartPtr<YArray> split(const YString* value, const char* separator)
{
    return value->componentsSeparatedByString(YStr(separator));
}

// Escapes replaced as UTF-8; a text with a malformed escape stays as it came.
YSmartPtr<YString> decoded(const YString* value)
{
    YSmartPtr<YString> plain = value->stringByReplacingPercentEscapes();
    return plain ? plain : YSmartPtr<YString>(const_cast<YString*>(value));
}

bool caseInsensitiveEqual(const YString* a, const char* b)
{
    return a->compareWithOptions(YStr(b), kYStringCaseInsensitive) == 0;
}

// Position i stands for month i + 1, both when parsing and when writing. The order must not
// change.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool decimal(const YString* piece, int32_t* value)
{
    // The length test refuses blank fields, such as the minutes in "08::37".
    return piece->length() > 0 && piece->getIntValue(value, 10) == kYResultOK;
}

// Whether the host belongs to the domain (without its leading dot): the same name, or a name
// below it.
bool hostFitsDomain(const YString* host, const YString* domain)
{
    YSmartPtr<YString> bare = domain->hasPrefix(YStr(".")) ? domain->substringFromIndex(1)
                                                            : YSmartPtr<YString>(const_cast<YString*>(domain));
    YSmartPtr<YString> lowerHost = host->lowercaseString();
    YSmartPtr<YString> lowerDomain = bare->lowercaseString();
    // A domain of just "." is empty by now and would otherwise be compared as the bare suffix ".".
    if (lowerDomain->length() == 0) return false;
    if (lowerHost->isEqualToString(lowerDomain)) return true;
    return lowerHost->hasSuffix(YString::stringWithFormat(".%s", lowerDomain->UTF8String()));
}

} // namespace

YHTTPCookie::YHTTPCookie() : values_(YMutableDictionary::dictionary()) {}

YSmartPtr<YHTTPCookie> YHTTPCookie::cookie()
{
    return YMake<YHTTPCookie>();
}

YSmartPtr<YHTTPCookie> YHTTPCookie::copyCookie() const
{
    auto copy = cookie();
    // The pairs get a dictionary of their own, so adding a value to the copy leaves this record
    // alone; YHTTPCookieManager::setCookie depends on that when it merges. A field added to the
    // class has to be copied here as well.
    copy->values_ = YMutableDictionary::dictionaryWithDictionary(values_);
    copy->domain_ = domain_;
    copy->path_ = path_;
    copy->maxAge_ = maxAge_;
    copy->expires_ = expires_;
    copy->httpOnly_ = httpOnly_;
    copy->secure_ = secure_;
    return copy;
}

void* YHTTPCookie::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YHTTPCookie::setValueForName(const YString* name, const YString* value)
{
    if (name && value) values_->setObjectForKey(const_cast<YString*>(value), const_cast<YString*>(name));
}

YSmartPtr<YHTTPCookie> YHTTPCookie::cookieWithSetCookieHeader(const YString* value, const YString* host)
{
    if (!value) return nullptr;
    YSmartPtr<YArray> segments = split(value, ";");
    if (segments->count() == 0) return nullptr;
    auto cookie = YHTTPCookie::cookie();
    // "a=1,b=2; Path=/x" holds two pairs. A bare comma inside a value therefore ends the pair:
    // "a=1,2" leaves the piece "2", which has no "=", and the record is refused.
    YSmartPtr<YArray> pairs = split(segments->objectAtIndexAs<YString>(0), ",");
    if (pairs->count() == 0) return nullptr;
    for (uint64_t i = 0; i < pairs->count(); ++i) {
        YSmartPtr<YString> pair = pairs->objectAtIndexAs<YString>(i);
        YRange equals = pair->rangeOfString(YStr("="));
        // Both sides must be non-empty: "=x" has its "=" at 0, and in "a=" the value would start
        // at 2, the length of the pair.
        if (equals.location == static_cast<uint64_t>(YNotFound) || equals.location == 0 ||
            equals.location + 1 >= pair->length())
            return nullptr;
        // Escapes are replaced only after the splitting, so "a=1%2C2" arrives as the one value
        // "1,2".
        cookie->setValueForName(decoded(pair->substringToIndex(equals.location)),
                                decoded(pair->substringFromIndex(equals.location + 1)));
    }
    // The result is ignored on purpose of the loop's rule that an unreadable attribute does not
    // cost the pairs: "a=1; Path" still gives a cookie.
    for (uint64_t i = 1; i < segments->count(); ++i)
        cookie->parseAttribute(segments->objectAtIndexAs<YString>(i));
    // Checked after the loop because the Domain attribute may stand in any segment. Without a host
    // there is nothing to compare with, and the domain stays as parsed, possibly null.
    if (cookie->domain_ && host && !hostFitsDomain(host, cookie->domain_)) return nullptr;
    if (!cookie->domain_ && host)
        cookie->domain_ = host->hasPrefix(YStr(".")) ? YSmartPtr<YString>(const_cast<YString*>(host))
                                                     : YString::stringWithFormat(".%s", host->UTF8String());
    return cookie;
}

YResult YHTTPCookie::parseAttribute(const YString* segment)
{
    // Segments after "; " begin with a blank, which would defeat the comparisons below.
    YSmartPtr<YString> trimmed = segment->stringByTrimmingWhitespace();
    if (caseInsensitiveEqual(trimmed, "secure")) {
        secure_ = true;
        return kYResultOK;
    }
    if (caseInsensitiveEqual(trimmed, "httponly")) {
        httpOnly_ = true;
        return kYResultOK;
    }
    // " Max-Age = 60" becomes the name "max-age" and the value "60". Only the name is lowercased;
    // the value keeps its case, which matters for paths.
    YRange equals = trimmed->rangeOfString(YStr("="));
    YSmartPtr<YString> name, value;
    if (equals.location != static_cast<uint64_t>(YNotFound)) {
        name = trimmed->substringToIndex(equals.location)->stringByTrimmingWhitespace()->lowercaseString();
        value = trimmed->substringFromIndex(equals.location + 1)->stringByTrimmingWhitespace();
    }
    // name and value are set together, so testing name first also protects the use of value. Text
    // without "=", or with nothing on either side of it, changes no field.
    if (!name || name->length() == 0 || value->length() == 0) {
        YLog(kClassName, this, kYLogLevelDebug, "ignoring cookie %s", trimmed->UTF8String());
        return kYResultFail;
    }
    // Names not listed here are passed over with kYResultOK. A date that does not parse sets
    // expires_ to null, the same as having no expiry.
    if (name->isEqualToString(YStr("path"))) path_ = value;
    else if (name->isEqualToString(YStr("expires"))) expires_ = dateFromCookieDate(value);
    else if (name->isEqualToString(YStr("domain"))) domain_ = value;
    else if (name->isEqualToString(YStr("max-age"))) {
        // maxAge_ is touched only when the whole conversion succeeds, so a value that is not a
        // number leaves it as it was, -1 in a fresh record.
        int32_t seconds = 0;
        if (decimal(value, &seconds)) maxAge_ = seconds;
    }
    return kYResultOK;
}

YSmartPtr<YArray> YHTTPCookie::cookiesWithHeader(const YHTTPHeader* header, const YString* host)
{
    // The result is an empty array, not null, when there is no header or no line parses.
    auto cookies = YMutableArray::array();
    if (!header) return cookies;
    YSmartPtr<YArray> lines = header->setCookieValues();
    for (uint64_t i = 0; i < lines->count(); ++i) {
        if (YSmartPtr<YHTTPCookie> cookie = cookieWithSetCookieHeader(lines->objectAtIndexAs<YString>(i), host))
            cookies->addObject(cookie);
    }
    return cookies;
}

YSmartPtr<YDate> YHTTPCookie::dateFromCookieDate(const YString* value)
{
    if (!value) return nullptr;
    // "Sun, 06-Nov-1994 08:49:37 GMT" splits at the comma into 2 halves, the second at blanks into
    // 3 parts, then the date at "-" and the time at ":" into 3 pieces each. Any other count gives
    // null. The weekday and the zone text are not compared with anything.
    YSmartPtr<YArray> halves = split(value, ",");
    if (halves->count() != 2) return nullptr;
    YSmartPtr<YArray> parts = split(halves->objectAtIndexAs<YString>(1)->stringByTrimmingWhitespace(), " ");
    if (parts->count() != 3) return nullptr;
    YSmartPtr<YArray> date = split(parts->objectAtIndexAs<YString>(0), "-");
    YSmartPtr<YArray> time = split(parts->objectAtIndexAs<YString>(1), ":");
    if (date->count() != 3 || time->count() != 3) return nullptr;
    int32_t day = 0, year = 0, hour = 0, minute = 0, second = 0, month = 0;
    if (!decimal(date->objectAtIndexAs<YString>(0), &day) || !decimal(date->objectAtIndexAs<YString>(2), &year) ||
        !decimal(time->objectAtIndexAs<YString>(0), &hour) ||
        !decimal(time->objectAtIndexAs<YString>(1), &minute) ||
        !decimal(time->objectAtIndexAs<YString>(2), &second))
        return nullptr;
    YSmartPtr<YString> monthName = date->objectAtIndexAs<YString>(1)->lowercaseString();
    // month stays 0 when no name matches, and the range check below turns that into null.
    for (int32_t i = 0; i < 12 && month == 0; ++i) {
        if (monthName->isEqualToString(YStr(kMonths[i])->lowercaseString())) month = i + 1;
    }
    // A two-digit year such as 94 lies below 1970 and is refused, not completed.
    if (second < 0 || second > 59 || minute < 0 || minute > 59 || hour < 0 || hour > 23 || year < 1970 ||
        year > 2100 || day < 0 || day > 31 || month == 0)
        return nullptr;
    return YDate::dateWithComponents(day, month, year, hour, minute, second, true);
}

YSmartPtr<YString> YHTTPCookie::cookieHeaderText() const
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    YDictionaryIterator names(values_);
    while (YSmartPtr<YString> name = names.nextAs<YString>()) {
        // The separator goes in only once something is written, so a record without pairs gives an
        // empty text.
        if (out->length() > 0) out->appendCString("; ", kYStringEncodingASCII);
        out->appendFormat("%s=%s", name->stringByAddingPercentEscapes()->UTF8String(),
                          values_->stringForKey(name)->stringByAddingPercentEscapes()->UTF8String());
    }
    return out;
}

YSmartPtr<YString> YHTTPCookie::setCookieHeaderText() const
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    YDictionaryIterator names(values_);
    // Every pair repeats all the attributes. Pairs a=1 and b=2 with just the path /x give a=1;
    // Path=/x; Version="1",b=2; Path=/x; Version="1".
    bool first = true;
    while (YSmartPtr<YString> name = names.nextAs<YString>()) {
        if (!first) out->appendCString(",", kYStringEncodingASCII);
        first = false;
        out->appendFormat("%s=%s", name->stringByAddingPercentEscapes()->UTF8String(),
                          values_->stringForKey(name)->stringByAddingPercentEscapes()->UTF8String());
        if (domain_) out->appendFormat("; Domain=\"%s\"", domain_->UTF8String());
        if (maxAge_ > 0) out->appendFormat("; Max-Age=%d", maxAge_);
        int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, weekday = 0;
        // month and weekday are used as table indexes, month counted from 1 and weekday from 0 for
        // Sunday, so values outside the tables drop the Expires attribute.
        if (expires_ && expires_->getComponents(true, &day, &month, &year, &hour, &minute, &second, &weekday) == 0 &&
            month >= 1 && month <= 12 && weekday >= 0 && weekday <= 6)
            out->appendFormat("; Expires=%s, %02d-%s-%02d %02d:%02d:%02d GMT", kWeekdays[weekday], day,
                              kMonths[month - 1], year, hour, minute, second);
        if (path_) out->appendFormat("; Path=%s", path_->UTF8String());
        out->appendCString("; Version=\"1\"", kYStringEncodingASCII);
        if (secure_) out->appendCString("; Secure", kYStringEncodingASCII);
        if (httpOnly_) out->appendCString("; HttpOnly", kYStringEncodingASCII);
    }
    return out;
}

YSmartPtr<YString> YHTTPCookie::description() const
{
    YSmartPtr<YMutableString> out = YMutableString::stringWithFormat("<YHTTPCookie:");
    if (domain_) out->appendFormat(" domain: %s", domain_->UTF8String());
    if (path_) out->appendFormat(" path: %s", path_->UTF8String());
    // -1 means no max-age was set; an explicit 0 is shown.
    if (maxAge_ >= 0) out->appendFormat(" maxage: %d", maxAge_);
    if (expires_) out->appendFormat(" expire: %s", expires_->description()->UTF8String());
    // Only the names are carried into a second dictionary, which leaves values_ untouched and
    // keeps the values out of logs.
    auto masked = YMutableDictionary::dictionary();
    YDictionaryIterator names(values_);
    while (YSmartPtr<YString> name = names.nextAs<YString>())
        masked->setObjectForKey(YStr("<hidden>"), name);
    out->appendFormat(" cookies: %s", masked->description()->UTF8String());
    if (secure_) out->appendCString(" secure ", kYStringEncodingASCII);
    if (httpOnly_) out->appendCString(" httpOnly ", kYStringEncodingASCII);
    out->appendCString(">", kYStringEncodingASCII);
    return out;
}
