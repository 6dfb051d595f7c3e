#pragma once
// The session-select pictures of the dialog, drawn here: "IDSessionSelectVirtual" (a screen
// beside a second one, the virtual session) and "IDSessionSelectVirtualLogin" (the same with a
// person in front, logging in). 64 by 64 points.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"

class HVInitDialogImages {
public:
    // Null for any other name.
    static YSmartPtr<HVImage> imageNamed(const char* name);
};
