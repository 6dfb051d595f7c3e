// Registers the keyboard maps with the class factory.

#include "Engine/Keymaps/HVKeymap.h"
#include "Engine/Keymaps/RFBKeymapStrings.h"

void halvaneRegisterKeymaps()
{
    HVKeymap::registerClass();
    RFBKeymapStrings::registerClass();
}
