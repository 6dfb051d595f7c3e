#pragma once
// The groups typed into the sheet's groups field: names between no-break spaces (U+00A0), the
// field's token separator. A typed text that holds the whole name of an existing group with a
// no-break space inside is taken as that group, so that such a group is never split into new
// ones. Empty names are dropped, and a repeated name is kept once, where it first stands.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

// The separator, U+00A0.
YSmartPtr<YString> HVGroupTokenSeparator();
YSmartPtr<YArray> HVGroupTokens(const YString* text, const YArray* existingNames);
