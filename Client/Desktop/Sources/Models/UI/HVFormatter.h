#pragma once
// A text field's check of each edit: the proposed text is taken, refused (the field keeps what
// it had), or replaced by the text the formatter gives.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVFormatter : public YObject {
public:
    // True to take the text; false with *replacement set to show that instead; false with it
    // left null to refuse the edit.
    virtual bool isPartialStringValid(const YString* partial, YSmartPtr<YString>* replacement) const = 0;
};
