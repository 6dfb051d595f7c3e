/*
 * Gives a node an empty attribute dictionary and child array of its own, so callers can add to
 * both right after creation, and joins the fields into a description.
 */
#include "ZoduDideruz/XML/YXMLElement.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"

const YClassName YXMLElement::kClassName = "YXMLElement";

YXMLElement::YXMLElement()
{
    attributes_ = YMutableDictionary::dictionary();
    children_ = YMutableArray::array();
}

YSmartPtr<YXMLElement> YXMLElement::elementWithName(const YString* name)
{
    YSmartPtr<YXMLElement> element = YMake<YXMLElement>();
    element->setName(name);
    return element;
}

void* YXMLElement::cast(YClassName name) const
{
    // Other names go up to the base class, so a cast to a base type succeeds too.
    if (name == kClassName) return self();
    return YXMLNode::cast(name);
}

YSmartPtr<YString> YXMLElement::description() const
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    out->appendString(name_);
    out->appendDescription(attributes_);
    if (text_) out->appendString(text_);
    out->appendDescription(children_);
    return out;
}
