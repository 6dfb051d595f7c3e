#pragma once
// One change of the renderers holder's lookup colour table: an identifier mapped to an object,
// or, without an object, the identifier dropped. The object is not retained.

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YObject.h"

class YGLLookupColorTableEntry : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YGLLookupColorTableEntry(YNumber* identifier, YObject* object) : identifier(identifier), object(object) {}
    void* cast(YClassName name) const override;

    const YSmartPtr<YNumber> identifier;
    YObject* const object;
};
