#include "ZoduDideruz/HTTPProto/YHTTPHeader.h"

#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YMutableString.h"

const YClassName YHTTPHeader::kClassName = "YHTTPHeader";

YHTTPHeader::YHTTPHeader(const YDictionary* fields)
    : fields_(fields ? YMutableDictionary::dictionaryWithDictionary(fields)
                     : YMutableDictionary::dictionary())
{
}

YSmartPtr<YHTTPHeader> YHTTPHeader::header()
{
    return YMake<YHTTPHeader>();
}

YSmartPtr<YHTTPHeader> YHTTPHeader::copyHeader(const YHTTPHeader* header)
{
    YSmartPtr<YHTTPHeader> copy = YMake<YHTTPHeader>(header ? header->fields_.get() : nullptr);
    if (header && header->setCookieValues_)
        copy->setCookieValues_ = YMutableArray::arrayWithArray(header->setCookieValues_);
    return copy;
}

void YHTTPHeader::noteSetCookie(const YString* name, const YString* value, bool replace)
{
    if (name->compareWithOptions(YString::stringWithUTF8String("Set-Cookie"), kYStringCaseInsensitive) != 0) return;
    if (!setCookieValues_ || replace) setCookieValues_ = YMutableArray::array();
    // A copy of its own: the merged field value may grow in place.
    setCookieValues_->addObject(YMutableString::stringWithString(value));
}

YSmartPtr<YArray> YHTTPHeader::setCookieValues() const
{
    return setCookieValues_ ? YArray::arrayWithArray(setCookieValues_) : YArray::array();
}

void* YHTTPHeader::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YHTTPHeader::description() const
{
    return fields_->description();
}

YSmartPtr<YObject> YHTTPHeader::mutableCopy() const
{
    return copyHeader(this);
}

YSmartPtr<YString> YHTTPHeader::valueForKey(const YString* name) const
{
    if (!name) return nullptr;
    YDictionaryIterator keys(fields_);
    while (YSmartPtr<YString> key = keys.nextAs<YString>()) {
        if (key->compareWithOptions(name, kYStringCaseInsensitive) == 0) return fields_->stringForKey(key);
    }
    return nullptr;
}

void YHTTPHeader::setValueForKey(const YString* name, const YString* value)
{
    if (!name || !value) return;
    fields_->setObjectForKey(const_cast<YString*>(value), const_cast<YString*>(name));
    noteSetCookie(name, value, true);
}

void YHTTPHeader::setValueForKey(const char* name, const YString* value)
{
    setValueForKey(YString::stringWithUTF8String(name), value);
}

void YHTTPHeader::addValueForKey(const YString* name, const YString* value)
{
    if (!name || !value) return;
    YSmartPtr<YString> stored = fields_->stringForKey(name);
    noteSetCookie(name, value, false);
    if (!stored) {
        fields_->setObjectForKey(const_cast<YString*>(value), const_cast<YString*>(name));
        return;
    }
    // A merged value that only this header holds (the dictionary's reference and `stored`) grows
    // in place, so repeated fields merge in linear time; one that anybody else holds (a caller, a
    // copied header) is never changed under them.
    YSmartPtr<YMutableString> merged = YCastPtr<YMutableString>(stored.get());
    if (!merged || merged->retainCount() != 3) {
        merged = YMutableString::stringWithString(stored);
        fields_->setObjectForKey(merged, const_cast<YString*>(name));
    }
    merged->appendCString(", ", kYStringEncodingASCII);
    merged->appendString(value);
}

YSmartPtr<YString> YHTTPHeader::contentType() const
{
    return fields_->stringForKey(YString::stringWithUTF8String("Content-Type"));
}

void YHTTPHeader::setContentType(const YString* type)
{
    setValueForKey("Content-Type", type);
}

int64_t YHTTPHeader::contentLength() const
{
    YSmartPtr<YString> value = fields_->stringForKey(YString::stringWithUTF8String("Content-Length"));
    int64_t length = -1;
    if (!value || value->getLongLongValue(&length, 10) < 0) return -1;
    return length;
}

void YHTTPHeader::setContentLength(int32_t length)
{
    setValueForKey("Content-Length", YString::stringWithFormat("%d", length));
}

YSmartPtr<YHTTPHeader> YHTTPHeader::maskedHeader() const
{
    static const char* const kSecretFields[] = {"Cookie", "Set-Cookie", "Authorization",
                                                "Proxy-Authorization"};
    YSmartPtr<YHTTPHeader> masked = copyHeader(this);
    YSmartPtr<YString> hidden = YString::stringWithUTF8String("<hidden>");
    YDictionaryIterator keys(fields_);
    while (YSmartPtr<YString> key = keys.nextAs<YString>()) {
        for (const char* secret : kSecretFields) {
            if (key->compareWithOptions(YString::stringWithUTF8String(secret), kYStringCaseInsensitive) == 0)
                masked->setValueForKey(key, hidden);
        }
    }
    return masked;
}
