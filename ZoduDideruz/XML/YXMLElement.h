#pragma once
// The concrete element of the document model: made without name or text, with an empty attribute
// dictionary and no children.

#include "ZoduDideruz/XML/YXMLNode.h"

class YXMLElement : public YXMLNode {
    Y_DECLARE_CLASS_NAME()
public:
    YXMLElement();
    static YSmartPtr<YXMLElement> elementWithName(const YString* name);
    void* cast(YClassName name) const override;
    // The name, the attributes' description, the text when present and the children's
    // description, joined without separators.
    YSmartPtr<YString> description() const override;
};
