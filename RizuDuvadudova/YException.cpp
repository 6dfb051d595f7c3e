#include "RizuDuvadudova/YException.h"

#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YString.h"

const YClassName YException::kClassName = "YException";

YException::YException(YObject* first, YObject* second, YObject* third)
    : first_(first), second_(second), third_(third)
{
}

YException::~YException() = default;

YSmartPtr<YException> YException::exceptionWithObjects(YObject* first, YObject* second, YObject* third)
{
    return YMake<YException>(first, second, third);
}

void* YException::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YException::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::string();
    text->appendCString("<YException ", kYStringEncodingUTF8);
    for (const YSmartPtr<YObject>* part : {&first_, &second_, &third_}) {
        if (*part) text->appendString((*part)->description());
    }
    return text;
}
