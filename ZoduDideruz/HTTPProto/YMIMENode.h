#pragma once
// One part of a multipart/form-data body: its header fields (lower-case names), its data and the
// form field name and file name of its content disposition; and the two conversions between parts
// and body bytes: writing with a freshly drawn boundary, and splitting at a known one.
//
// The writer puts names and file names in quotes; a quotation mark, carriage return or line feed
// in them is written percent-escaped (as browsers do), so a name cannot change the body's framing.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

class YMIMENode : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint64_t kBoundaryLength = 8;

    YMIMENode();
    static YSmartPtr<YMIMENode> node();
    // A text part: the text in UTF-8, "text/plain; charset=utf-8", the name.
    static YSmartPtr<YMIMENode> nodeWithNameAndString(const YString* name, const YString* text);

    void* cast(YClassName name) const override;

    // Stores the data, then takes name and file name from "content-disposition" (null without).
    void setData(const YData* data);
    void setContentType(const YString* type);
    void setName(const YString* name) { name_ = const_cast<YString*>(name); }
    void setFilename(const YString* filename) { filename_ = const_cast<YString*>(filename); }
    void setHeaderValue(const YString* value, const YString* name);

    YSmartPtr<YMutableDictionary> headers() const { return headers_; }
    YSmartPtr<YData> data() const { return data_; }
    YSmartPtr<YString> name() const { return name_; }
    YSmartPtr<YString> filename() const { return filename_; }
    YSmartPtr<YString> contentType() const;

    // The body of the parts (YMIMENode each) and its boundary: eight letters from "a" to "y",
    // drawn again while any part's data holds them.
    static YSmartPtr<YData> multipartData(const YArray* parts, YSmartPtr<YString>* outBoundary);
    // The parts of a body, or null when it is malformed: bytes before the first delimiter, a part
    // without the empty line after its head, or no "--" CR LF after the last delimiter.
    static YSmartPtr<YArray> partsFromData(const YData* data, const YString* boundary);

private:
    void parseHeaders(const YString* head);
    YSmartPtr<YString> dispositionParameter(const char* parameter) const;

    YSmartPtr<YMutableDictionary> headers_;
    YSmartPtr<YData> data_;
    YSmartPtr<YString> name_;
    YSmartPtr<YString> filename_;
};
