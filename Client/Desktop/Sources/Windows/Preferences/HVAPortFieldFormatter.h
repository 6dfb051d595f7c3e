#pragma once
// The formatter of TCP port fields: the empty text, or a decimal number from 1 to 65535 written
// without a leading zero. A refused edit leaves the field's text as it was.

#include "Client/Desktop/Sources/Models/UI/HVFormatter.h"

class HVAPortFieldFormatter : public HVFormatter {
public:
    bool isPartialStringValid(const YString* partial) const;
    bool isPartialStringValid(const YString* partial, YSmartPtr<YString>*) const override
    {
        return isPartialStringValid(partial);
    }
};
