#pragma once
// The header fields of an HTTP message. Names keep the spelling they were given; valueForKey
// finds a name in any case, every other operation uses the exact spelling.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YString.h"

class YHTTPHeader : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Over a mutable copy of the fields, or empty.
    explicit YHTTPHeader(const YDictionary* fields = nullptr);

    static YSmartPtr<YHTTPHeader> header();
    static YSmartPtr<YHTTPHeader> copyHeader(const YHTTPHeader* header);

    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> mutableCopy() const override;

    YSmartPtr<YMutableDictionary> fields() const { return fields_; }
    YSmartPtr<YString> valueForKey(const YString* name) const;
    void setValueForKey(const YString* name, const YString* value);
    void setValueForKey(const char* name, const YString* value);
    // A value already stored under exactly that name gets ", " and the new value appended (in
    // time linear in the total length when a field repeats many times).
    void addValueForKey(const YString* name, const YString* value);

    // "Content-Type" and "Content-Length" in exactly that spelling; the length is -1 when absent or
    // not a decimal number.
    YSmartPtr<YString> contentType() const;
    void setContentType(const YString* type);
    int64_t contentLength() const;
    void setContentLength(int32_t length);

    // The value of every "Set-Cookie" field (any spelling) as it was set or added, one entry per
    // line: joined by ", " a value cannot be told from a cookie's own commas.
    YSmartPtr<YArray> setCookieValues() const;

    // The same header with the values of fields that carry credentials or session state replaced
    // by "<hidden>" (Cookie, Set-Cookie, Authorization, Proxy-Authorization), for logs.
    YSmartPtr<YHTTPHeader> maskedHeader() const;

private:
    void noteSetCookie(const YString* name, const YString* value, bool replace);

    YSmartPtr<YMutableDictionary> fields_;
    YSmartPtr<YMutableArray> setCookieValues_;
};
