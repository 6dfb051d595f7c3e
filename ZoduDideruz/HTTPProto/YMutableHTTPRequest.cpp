/*
 * Builds requests and keeps their parts in step with a body that can be split. setBody reads the
 * type and boundary from the header, has YMIMENode split the bytes and passes the result to
 * setParts; addPart appends to the same list.
 */
#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"

#include "ZoduDideruz/HTTPProto/YMIMENode.h"

const YClassName YMutableHTTPRequest::kClassName = "YMutableHTTPRequest";

YSmartPtr<YMutableHTTPRequest> YMutableHTTPRequest::requestWithURL(const YURL* url)
{
    return YMake<YMutableHTTPRequest>(url, YString::stringWithUTF8String("GET"),
                                      YString::stringWithUTF8String("HTTP/1.1"), nullptr, nullptr);
}

void* YMutableHTTPRequest::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YHTTPRequest::cast(name);
}

void YMutableHTTPRequest::setBody(const YData* body)
{
    body_ = const_cast<YData*>(body);
    // Clearing the body leaves the parts alone.
    if (!body) return;
    YSmartPtr<YString> type = header_->valueForKey(YString::stringWithUTF8String("Content-Type"));
    if (!type) return;
    YRange semicolon = type->rangeOfString(YString::stringWithUTF8String(";"));
    if (semicolon.location == static_cast<uint64_t>(YNotFound)) return;
    YSmartPtr<YString> media = type->substringToIndex(semicolon.location);
    YSmartPtr<YString> parameter = type->substringFromIndex(semicolon.location + 1)->stringByTrimmingWhitespace();
    // Nine characters are "boundary" and its equals sign: "boundary=bnd" yields "bnd". The length
    // test keeps the substring below in range.
    if (!media->isEqualToString(YString::stringWithUTF8String("multipart/form-data")) || parameter->length() < 9 ||
        !parameter->hasPrefix(YString::stringWithUTF8String("boundary")))
        return;
    if (YSmartPtr<YArray> parts = YMIMENode::partsFromData(body, parameter->substringFromIndex(9))) setParts(parts);
}

void YMutableHTTPRequest::setParts(const YArray* parts)
{
    parts_ = parts ? YMutableArray::arrayWithArray(parts) : nullptr;
}

void YMutableHTTPRequest::addPart(YMIMENode* part)
{
    if (!part) return;
    // The list is created with the first part, so null means that none were set.
    if (!parts_) parts_ = YMutableArray::array();
    parts_->addObject(part);
}
