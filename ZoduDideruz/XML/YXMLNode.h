#pragma once
// An XML element of the document model: a name, attributes (name to value strings), the text of
// all its character data joined in arrival order, and child elements. Its XML is the start tag,
// the children's XML, the escaped text, then the end tag (never an empty-element tag).

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YData;
class YXMLEmitter;

// Elements nested deeper than this are refused by the parser and not written by the model.
inline constexpr int32_t kYXMLMaxDepth = 512;

class YXMLNode : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    YSmartPtr<YString> name() const { return name_; }
    void setName(const YString* name);
    YSmartPtr<YString> text() const { return text_; }
    void setText(const YString* text);
    YSmartPtr<YMutableDictionary> attributes() const { return attributes_; }
    void setAttributes(YMutableDictionary* attributes);
    YSmartPtr<YMutableArray> children() const { return children_; }
    void setChildren(YMutableArray* children);

    // The element's XML as UTF-8 text, as text of the encoding's characters, or as data in the
    // encoding. Null for an element without a name, a child that is no node, nesting deeper than
    // kYXMLMaxDepth (a node among its own descendants included), or text the encoding cannot hold.
    virtual YSmartPtr<YString> xmlString() const;
    virtual YSmartPtr<YString> xmlStringWithEncoding(YStringEncoding encoding) const;
    virtual YSmartPtr<YData> xmlDataWithEncoding(YStringEncoding encoding) const;
    // A new emitter holding the element's XML; null as above.
    virtual YSmartPtr<YXMLEmitter> emitterWithEncoding(YStringEncoding encoding) const;

protected:
    YXMLNode() = default;
    // Writes this element and its descendants; false when the tree cannot be written.
    bool writeTo(YXMLEmitter* emitter, int32_t depth) const;

    YSmartPtr<YString> name_;
    YSmartPtr<YString> text_;
    YSmartPtr<YMutableDictionary> attributes_;
    YSmartPtr<YMutableArray> children_;
};
