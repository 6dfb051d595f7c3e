#pragma once
// One Set-Cookie record: name-value pairs with one domain and path, an optional max-age and
// expiry and the secure and httpOnly flags. Parsed from one "Set-Cookie" line's value (pairs in
// its first segment may be separated by ","), written as the value of a "Cookie" request field
// (pairs joined by "; ") or as Set-Cookie text.
//
// A cookie whose Domain attribute does not fit the host that sent it is refused, so one site
// cannot set cookies for another.

#include "ZoduDideruz/HTTPProto/YHTTPHeader.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YHTTPCookie : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPCookie();
    static YSmartPtr<YHTTPCookie> cookie();
    // Null when the value does not parse or names a domain the host does not belong to.
    static YSmartPtr<YHTTPCookie> cookieWithSetCookieHeader(const YString* value, const YString* host);
    // One cookie per "Set-Cookie" line of the header, those that parse, in order.
    static YSmartPtr<YArray> cookiesWithHeader(const YHTTPHeader* header, const YString* host);
    // "Sun, 06-Nov-1994 08:49:37 GMT" as UTC; null when it is not of that form.
    static YSmartPtr<YDate> dateFromCookieDate(const YString* text);
    // A new record with this one's fields (a copy of the pairs).
    YSmartPtr<YHTTPCookie> copyCookie() const;

    void* cast(YClassName name) const override;
    // The fields, with the pair values hidden (they are often session secrets).
    YSmartPtr<YString> description() const override;

    YSmartPtr<YMutableDictionary> values() const { return values_; }
    void setValueForName(const YString* name, const YString* value);
    YSmartPtr<YString> domain() const { return domain_; }
    void setDomain(const YString* domain) { domain_ = const_cast<YString*>(domain); }
    YSmartPtr<YString> path() const { return path_; }
    void setPath(const YString* path) { path_ = const_cast<YString*>(path); }
    int32_t maxAge() const { return maxAge_; }
    void setMaxAge(int32_t seconds) { maxAge_ = seconds; }
    YSmartPtr<YDate> expires() const { return expires_; }
    void setExpires(const YDate* date) { expires_ = const_cast<YDate*>(date); }
    bool isSecure() const { return secure_; }
    void setSecure(bool secure) { secure_ = secure; }
    bool isHTTPOnly() const { return httpOnly_; }
    void setHTTPOnly(bool httpOnly) { httpOnly_ = httpOnly; }

    // The "Cookie" request value: escaped name "=" escaped value, pairs joined by "; ".
    YSmartPtr<YString> cookieHeaderText() const;
    // Set-Cookie text: the pairs joined by ",", each with the attributes.
    YSmartPtr<YString> setCookieHeaderText() const;

private:
    YResult parseAttribute(const YString* segment);

    YSmartPtr<YMutableDictionary> values_;
    YSmartPtr<YString> domain_;
    YSmartPtr<YString> path_;
    int32_t maxAge_ = -1;
    YSmartPtr<YDate> expires_;
    bool httpOnly_ = false;
    bool secure_ = false;
};
