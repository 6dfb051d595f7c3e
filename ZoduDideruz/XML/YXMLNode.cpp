/*
 * Holds an element's fields and writes the tree below it through the recursive writeTo. The output
 * methods rest on emitterWithEncoding, which returns an emitter only when the whole tree was
 * written, so callers get complete XML or null.
 */
#include "ZoduDideruz/XML/YXMLNode.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/XML/YXMLEmitter.h"

const YClassName YXMLNode::kClassName = "YXMLNode";

void* YXMLNode::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YXMLNode::setName(const YString* name)
{
    name_ = const_cast<YString*>(name);
}

void YXMLNode::setText(const YString* text)
{
    text_ = const_cast<YString*>(text);
}

void YXMLNode::setAttributes(YMutableDictionary* attributes)
{
    attributes_ = attributes;
}

void YXMLNode::setChildren(YMutableArray* children)
{
    children_ = children;
}

bool YXMLNode::writeTo(YXMLEmitter* emitter, int32_t depth) const
{
    // The root has depth 0, so depths 0 to 511 are written, 512 levels in all. The limit also ends
    // the recursion when a node is among its own descendants.
    if (!name_ || depth >= kYXMLMaxDepth) return false;
    emitter->startElement(name_, attributes_);
    // A null child array counts as no children.
    for (uint64_t i = 0; children_ && i < children_->count(); ++i) {
        const YXMLNode* child = YCastPtr<YXMLNode>(children_->objectAtIndex(i));
        // A failure below ends the writing at once and leaves unclosed tags in the emitter, which
        // emitterWithEncoding then discards.
        if (!child || !child->writeTo(emitter, depth + 1)) return false;
    }
    if (text_) emitter->writeText(text_);
    emitter->endElement(name_);
    return true;
}

YSmartPtr<YXMLEmitter> YXMLNode::emitterWithEncoding(YStringEncoding encoding) const
{
    YSmartPtr<YXMLEmitter> emitter = YMake<YXMLEmitter>(encoding);
    if (!writeTo(emitter, 0)) return nullptr;
    return emitter;
}

YSmartPtr<YString> YXMLNode::xmlString() const
{
    return xmlStringWithEncoding(kYStringEncodingUTF8);
}

YSmartPtr<YString> YXMLNode::xmlStringWithEncoding(YStringEncoding encoding) const
{
    YSmartPtr<YXMLEmitter> emitter = emitterWithEncoding(encoding);
    return emitter ? emitter->string() : nullptr;
}

YSmartPtr<YData> YXMLNode::xmlDataWithEncoding(YStringEncoding encoding) const
{
    YSmartPtr<YXMLEmitter> emitter = emitterWithEncoding(encoding);
    return emitter ? emitter->data() : nullptr;
}
