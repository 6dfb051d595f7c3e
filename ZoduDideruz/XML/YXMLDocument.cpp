/*
 * Builds a document by taking over the four fields of a root element, and puts the XML declaration
 * in front when it is written. The string and data methods go through emitterWithEncoding, whose
 * null for a tree that cannot be written is passed on to the caller.
 */
#include "ZoduDideruz/XML/YXMLDocument.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/XML/YXMLEmitter.h"

const YClassName YXMLDocument::kClassName = "YXMLDocument";

YXMLDocument::YXMLDocument(const YXMLElement* root)
{
    // A null root leaves the name unset, so writeTo refuses the document and the output methods
    // return null.
    if (!root) return;
    name_ = root->name();
    attributes_ = root->attributes();
    text_ = root->text();
    children_ = root->children();
}

void* YXMLDocument::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YXMLElement::cast(name);
}

YSmartPtr<YXMLEmitter> YXMLDocument::emitterWithEncoding(YStringEncoding encoding) const
{
    YSmartPtr<YXMLEmitter> emitter = YMake<YXMLEmitter>(encoding);
    emitter->writeDeclaration();
    // On failure the emitter already holds the declaration and perhaps some tags, so it is dropped
    // whole.
    if (!writeTo(emitter, 0)) return nullptr;
    return emitter;
}

YSmartPtr<YString> YXMLDocument::xmlString() const
{
    return xmlStringWithEncoding(kYStringEncodingUTF8);
}

YSmartPtr<YString> YXMLDocument::xmlStringWithEncoding(YStringEncoding encoding) const
{
    YSmartPtr<YXMLEmitter> emitter = emitterWithEncoding(encoding);
    return emitter ? emitter->string() : nullptr;
}

YSmartPtr<YData> YXMLDocument::xmlDataWithEncoding(YStringEncoding encoding) const
{
    YSmartPtr<YXMLEmitter> emitter = emitterWithEncoding(encoding);
    return emitter ? emitter->data() : nullptr;
}

YSmartPtr<YData> YXMLDocument::xmlData() const
{
    return xmlDataWithEncoding(kYStringEncodingUTF8);
}
