#pragma once
// A document: the root element's name, attributes, text and children (the same objects, shared
// with the root), written with the XML declaration first.

#include "ZoduDideruz/XML/YXMLElement.h"

class YXMLElement;

class YXMLDocument : public YXMLElement {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YXMLDocument(const YXMLElement* root);
    void* cast(YClassName name) const override;

    YSmartPtr<YString> xmlString() const override;
    YSmartPtr<YString> xmlStringWithEncoding(YStringEncoding encoding) const override;
    YSmartPtr<YData> xmlDataWithEncoding(YStringEncoding encoding) const override;
    YSmartPtr<YXMLEmitter> emitterWithEncoding(YStringEncoding encoding) const override;
    // The document as UTF-8 data.
    YSmartPtr<YData> xmlData() const;
};
